// The tests' made-up descrambler tables and the scrambler that makes fixtures with them:
// the inverse of the product's DescrambleString. Never a real table or key.
#pragma once

#include <QString>

namespace tolvex::test {

// 64 distinct characters for the radix stage ("ScrambleAlphabet").
QString TestAlphabet();
// A permutation of the codes 33 to 126 for the substitution stage ("ScrambleTable"); not
// its own inverse, so a scrambler that substitutes the wrong way round shows.
QString TestTable();

// Mode 1: the inverse substitution; any other mode: the inverse substitution, then the
// radix encoding (bits of each character's low byte, 6 at a time, the rest padded).
QString ScrambleForTest(const QString& plain, int mode = 2, const QString& alphabet = TestAlphabet(),
                        const QString& table = TestTable());

}  // namespace tolvex::test
