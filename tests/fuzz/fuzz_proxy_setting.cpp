// Fuzzes the proxy setting decoder and the trace mask with arbitrary settings.
#include "host/settings_store.h"
#include "report/proxy_setting.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Occurrences of `part` in `text`, overlapping ones included.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string setting(reinterpret_cast<const char*>(data), size);
  const tolvex::report::TProxy proxy = tolvex::report::DecodeProxySetting(setting);
  // Decoded fields are parts of the setting; the mask never lets the password through.
  if (setting.find(proxy.ServerName) == std::string::npos || setting.find(proxy.Password) == std::string::npos)
    __builtin_trap();
  const std::string shown = tolvex::host::MaskConnectionSetting(setting);
  if (proxy.Password.size() > 3 && CountOf(setting, proxy.Password) == 1 &&
      shown.find(proxy.Password) != std::string::npos)
    __builtin_trap();
  std::string remaining = setting;
  for (int i = 0; i < 10; ++i) tolvex::report::ExtractNextField(remaining);
  return 0;
}
