// The string descrambler: built-in keys and passwords are kept only in scrambled form
// (settings "ScrambleAlphabet", "ScrambleTable") and descrambled right before use.
#pragma once

#include <QString>

namespace tolvex::report {

// Mode 1: SubstituteSymbols(source); any other mode: SubstituteSymbols(DecodeRadix64(source)).
// Raises tolvex::Error when the descrambler's tables are missing or invalid settings.
QString DescrambleString(const QString& source, int mode);

// Every 4 characters of the radix alphabet give 3 characters (codes 0 to 255); a character
// outside the alphabet ends the text; pending bits at the end are dropped.
QString DecodeRadix64(const QString& source);

// Replaces every character with a code from 33 to 126 by its entry in the substitution
// table; every other character stays as it is.
QString SubstituteSymbols(const QString& source);

}  // namespace tolvex::report
