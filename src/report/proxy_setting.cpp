#include "report/proxy_setting.h"

#include "platform/ascii_text.h"

#include <cstdint>

namespace tolvex::report {

namespace {

// A decimal 32-bit integer as the settings carry it; false when the text is not one.
bool ReadDecimal(const QString& text, qint64& value) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok, 10);
  if (!ok || v < INT32_MIN || v > INT32_MAX) return false;
  value = v;
  return true;
}

}  // namespace

QString ExtractNextField(QString& remaining) {
  try {
    if (remaining.isEmpty()) return {};
    const qsizetype first = remaining.indexOf(u'|');
    if (first >= 0) remaining.remove(0, first + 1);
    const qsizetype next = remaining.indexOf(u'|');
    if (next < 0) return {};
    return remaining.left(next);
  } catch (...) {
    return {};
  }
}

TProxy DecodeProxySetting(const QString& setting) {
  TProxy proxy;
  if (platform::TrimControls(QString(setting).remove(u'|').toStdString()).empty()) return proxy;
  proxy.UseProxy = setting.contains(QLatin1String("|ID_PROXY|"));
  proxy.Authentication = setting.contains(QLatin1String("|ID_AUTHENTICATION|"));
  QString remaining = setting;
  ExtractNextField(remaining);
  ExtractNextField(remaining);
  proxy.ServerName = ExtractNextField(remaining);
  qint64 number = 8080;
  if (!ReadDecimal(ExtractNextField(remaining), number)) number = 8080;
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
