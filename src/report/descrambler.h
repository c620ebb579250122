// The string descrambler: built-in keys and passwords are kept only in scrambled form
// (settings "ScrambleAlphabet", "ScrambleTable") and descrambled right before use.
#pragma once

#include <string>

namespace tolvex::report {

// Mode 1: SubstituteSymbols(source); any other mode: SubstituteSymbols(DecodeRadix64(source)).
// Raises tolvex::Error when the descrambler's tables are missing or invalid settings.
std::string DescrambleString(const std::string& source, int mode);

// Every 4 characters of the radix alphabet give 3 characters (codes 0 to 255); a character
// outside the alphabet ends the text; pending bits at the end are dropped.
std::string DecodeRadix64(const std::string& source);

// Replaces every character with a code from 33 to 126 by its entry in the substitution
// table; every other character stays as it is.
std::string SubstituteSymbols(const std::string& source);

}  // namespace tolvex::report
