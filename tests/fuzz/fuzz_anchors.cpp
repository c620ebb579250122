// Rich texts of any bytes turned back into link markup: no anchor may be left, and the
// result must survive the markup parser again.
#include "lang/markup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString out = tolvex::lang::AnchorsToMarkup(text);
  if (out.contains(QStringLiteral("<a"), Qt::CaseInsensitive)) std::abort();
  (void)tolvex::lang::ParseMarkup(out, nullptr, true);
  return 0;
}
