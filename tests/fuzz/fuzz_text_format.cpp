// Format texts come from language files, so they are outside input: any format must
// give a text or nothing, with any mix of arguments, and never overflow or run away.
#include "platform/text_format.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tolvex::platform::TryFormatText;
  const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  (void)TryFormatText(format, {});
  (void)TryFormatText(format, {QStringLiteral("text"), 42, -1, QStringLiteral("x")});
  (void)TryFormatText(format, {INT64_MIN, INT64_MAX, 0u, QString()});
  return 0;
}
