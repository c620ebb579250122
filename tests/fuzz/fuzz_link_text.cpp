// Language texts of any bytes through the rich text's tag parser: every range lies in the
// content, and the content never holds more than the value brought (tags and breaks only
// shrink it; converted anchors add at most their tags).
#include "ui/controls/rich_link_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const tolvex::controls::TParsedLinkText parsed = tolvex::controls::ParseLinkText(value);
  if (!value.contains(QLatin1String("<a"), Qt::CaseInsensitive) && parsed.content.size() > value.size()) std::abort();
  for (const auto& r : parsed.records) {
    if (r.posLink < 0 || r.lenLink < 0 || r.posLink + r.lenLink > parsed.content.size()) std::abort();
    if (r.sType != tolvex::controls::kLinkTag && r.sType != tolvex::controls::kColouredRunTag) std::abort();
  }
  return 0;
}
