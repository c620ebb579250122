/*
 * Trims Unicode white space from UTF-8 text by measuring the one space character at an end,
 * cutting it off and repeating until none is left.
 */
#include "platform/space_trim.h"

namespace tolvex::platform {

namespace {

// The spaces above ASCII in UTF-8.
constexpr std::string_view kWideSpaces[] = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Compares whole byte sequences, so a cut never splits a character: "a" followed by C2 A0 gives 2.
size_t TrailingSpaceLength(std::string_view text) {
  if (text.empty()) return 0;
  if (IsAsciiSpace(text.back())) return 1;
  for (std::string_view space : kWideSpaces)
    if (text.ends_with(space)) return space.size();
  return 0;
}

}  // namespace

size_t LeadingSpaceLength(std::string_view text) {
  if (text.empty()) return 0;
  if (IsAsciiSpace(text.front())) return 1;
  for (std::string_view space : kWideSpaces)
    if (text.starts_with(space)) return space.size();
  return 0;
}

// The result is a view into the caller's text, with nothing copied. Text of white space alone
// comes back empty.
std::string_view TrimSpaces(std::string_view text) {
  for (size_t n; (n = LeadingSpaceLength(text)) > 0;) text.remove_prefix(n);
  for (size_t n; (n = TrailingSpaceLength(text)) > 0;) text.remove_suffix(n);
  return text;
}

}  // namespace tolvex::platform
