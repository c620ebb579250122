/*
 * Turns one bar-delimited proxy setting into a TProxy. The two flags are searched for in the whole
 * text, but the other fields are read by position, so the ExtractNextField calls must keep the
 * stored order. A number that does not parse falls back to a default.
 */
#include "report/proxy_setting.h"

#include "platform/ascii_text.h"
#include "platform/text_fields.h"

#include <cstdint>
#include <string_view>

namespace tolvex::report {

namespace {

// A decimal 32-bit integer as the settings carry it (blanks around it and one sign in
// front allowed); false when the text is not one.
bool ReadDecimal(std::string_view text, int64_t& value) {
  int64_t v = 0;
  if (!platform::ParseTrimmedDecimal(text, &v) || v < INT32_MIN || v > INT32_MAX) return false;
  value = v;
  return true;
}

}  // namespace

std::string ExtractNextField(std::string& remaining) {
  try {
    if (remaining.empty()) return {};
    const size_t first = remaining.find('|');
    if (first != std::string::npos) remaining.erase(0, first + 1);
    const size_t next = remaining.find('|');
    // A field counts only when a bar closes it: "a|b" gives an empty text, "a|b|" gives "b".
    if (next == std::string::npos) return {};
    return remaining.substr(0, next);
  } catch (...) {
    return {};
  }
}

TProxy DecodeProxySetting(const std::string& setting) {
  TProxy proxy;
  std::string without_bars = setting;
  std::erase(without_bars, '|');
  // A setting of nothing but bars and blanks leaves the default record, with port 0 and not 8080.
  if (platform::TrimControls(without_bars).empty()) return proxy;
  proxy.UseProxy = setting.find("|ID_PROXY|") != std::string::npos;
  proxy.Authentication = setting.find("|ID_AUTHENTICATION|") != std::string::npos;
  std::string remaining = setting;
  // These two calls step over the flag fields, so the third one returns the server.
  ExtractNextField(remaining);
  ExtractNextField(remaining);
  proxy.ServerName = ExtractNextField(remaining);
  int64_t number = 8080;
  if (!ReadDecimal(ExtractNextField(remaining), number)) number = 8080;
  // Only the low 16 bits are kept, so 65537 becomes 1.
  proxy.Port = static_cast<uint16_t>(number & 0xFFFF);
  proxy.UserName = ExtractNextField(remaining);
  proxy.Password = ExtractNextField(remaining);
  number = 0;
  if (!ReadDecimal(ExtractNextField(remaining), number)) number = 0;
  proxy.ProxyType = static_cast<int32_t>(number);
  number = 0;
  if (!ReadDecimal(ExtractNextField(remaining), number)) number = 0;
  proxy.ProxyCustomKind = static_cast<int32_t>(number);
  return proxy;
}

}  // namespace tolvex::report
