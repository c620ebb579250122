// Stand-in for the product's framework module. It serves the settings store from the
// INI file $NORVA_SETTINGS_FILE, else <folder of the executable>/settings.ini, read
// anew on every call (UTF-8; sections and identifiers case-insensitive; the first of two
// equal identifiers wins; values trimmed). Strings handed out are NUL-terminated UTF-16
// owned by this module until the caller gives them back with FreeLocalString.
// The product code comes from [Product] ProductID. Plain C++ only: this module must not
// drag a toolkit into its host.
#include "executable_path.h"
#include "utf16_text.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using tolvex::modules::Utf16;
using tolvex::modules::Utf8;

std::mutex g_lock;
std::set<const char16_t*> g_live;  // strings handed out and not yet given back
std::atomic<int32_t> g_bad_frees{0};
std::atomic<int32_t> g_direct_calls{0};
std::atomic<int32_t> g_portable{-1};

std::string SettingsPath() {
  const char* env = std::getenv("NORVA_SETTINGS_FILE");
  if (env && *env) return env;
  const std::string path = tolvex::modules::ExecutablePath();
  return path.substr(0, path.rfind('/') + 1) + "settings.ini";
}

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

bool SameAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::optional<std::string> ReadIni(const std::string& section, const std::string& ident) {
  std::ifstream in(SettingsPath(), std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  bool inside = false;
  bool first_line = true;
  while (std::getline(in, line)) {
    if (first_line && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    first_line = false;
    const std::string text = Trim(line);
    if (text.empty() || text[0] == ';') continue;
    if (text[0] == '[') {
      const size_t close = text.find(']');
      inside = close != std::string::npos && SameAscii(Trim(text.substr(1, close - 1)), section);
      continue;
    }
    if (!inside) continue;
    const size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    if (SameAscii(Trim(text.substr(0, eq)), ident)) return Trim(text.substr(eq + 1));
  }
  return std::nullopt;
}

const char16_t* HandOut(const std::optional<std::string>& value) {
  if (!value) return nullptr;
  const std::u16string text = Utf16(*value);
  auto* copy = new char16_t[text.size() + 1];
  text.copy(copy, text.size());
  copy[text.size()] = 0;
  std::lock_guard guard(g_lock);
  g_live.insert(copy);
  return copy;
}

}  // namespace

EXPORT const char16_t* stReadSection(const char16_t* section, const char16_t* ident) {
  return HandOut(ReadIni(Utf8(section), Utf8(ident)));
}

EXPORT const char16_t* stReadString(const char16_t* section, const char16_t* ident) {
  return HandOut(ReadIni(Utf8(section), Utf8(ident)));
}

EXPORT int32_t FreeLocalString(const char16_t* text) {
  {
    std::lock_guard guard(g_lock);
    if (g_live.erase(text) == 0) {
      ++g_bad_frees;
      return 0;
    }
  }
  delete[] text;
  return 1;
}

EXPORT const char16_t* GetProductIDEx() { return HandOut(ReadIni("Product", "ProductID")); }

EXPORT void AllowDirectCalls() { g_direct_calls = 1; }

EXPORT void SetPortable(int32_t value) { g_portable = value ? 1 : 0; }

EXPORT int32_t IsPipeReady() { return 1; }

// For tests: strings handed out and not given back, releases of unknown strings, and
// what the framework calls switched.
EXPORT int32_t qxTestLiveStrings() {
  std::lock_guard guard(g_lock);
  return static_cast<int32_t>(g_live.size());
}
EXPORT int32_t qxTestBadFrees() { return g_bad_frees; }
EXPORT int32_t qxTestDirectCalls() { return g_direct_calls; }
EXPORT int32_t qxTestPortable() { return g_portable; }
