// Message texts of any bytes through the markup: the first byte picks link or caption
// output and whether placeholders are filled. Without placeholders the caption form
// never grows the text, and a text without "[" comes back unchanged.
#include "lang/markup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class Source : public tolvex::lang::INorvaParserSource {
 public:
  QString GetParseReplacementValue(tolvex::lang::TParseReplacement p) override {
    // Values that hold markup themselves, including a later placeholder.
    switch (static_cast<int>(p) % 3) {
      case 0:
        return QStringLiteral("[brandname][url=k]c[/url]");
      case 1:
        return QString();
      default:
        return QStringLiteral("[eol]<a href=x>");
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool is_link = data[0] & 1;
  const bool with_source = data[0] & 2;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  Source source;
  tolvex::lang::TParseReplacements replaced;
  const QString out = tolvex::lang::ParseMarkup(text, with_source ? &source : nullptr, is_link, &replaced);
  if (!text.contains(u'[') && out != text) std::abort();
  if (!with_source && !is_link && out.size() > text.size()) std::abort();
  if (!with_source && !replaced.IsEmpty()) std::abort();
  if (is_link) (void)tolvex::lang::AnchorsToMarkup(out);
  return 0;
}
