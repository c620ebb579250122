// Fuzzes the proxy setting decoder and the trace mask with arbitrary UTF-8 settings.
#include "host/settings_store.h"
#include "report/proxy_setting.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString setting = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const tolvex::report::TProxy proxy = tolvex::report::DecodeProxySetting(setting);
  // Decoded fields are parts of the setting; the mask never lets the password through.
  if (!setting.contains(proxy.ServerName) || !setting.contains(proxy.Password)) __builtin_trap();
  const QString shown = tolvex::host::MaskConnectionSetting(setting);
  if (proxy.Password.size() > 3 && setting.count(proxy.Password) == 1 && shown.contains(proxy.Password))
    __builtin_trap();
  QString remaining = setting;
  for (int i = 0; i < 10; ++i) tolvex::report::ExtractNextField(remaining);
  return 0;
}
