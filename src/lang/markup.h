// The small markup of message texts: "[eol]" line breaks, placeholders such as
// "[productname]" filled from a replacement source, and links written
// "[url=key]caption[/url]" that become HTML-style anchors (or their bare captions).
#pragma once

#include <QString>

#include <cstdint>

namespace tolvex::lang {

// The placeholders; the order is also their bit number in a TParseReplacements set.
enum class TParseReplacement : uint8_t {
  prProductName,
  prCompanyName,
  prConsoleName,
  prCloudConsoleName,
  prWorkspaceName,
  prSupportEmail,
  prCloudApp,
  prUpdateFeed,
  prBrandName,
};
inline constexpr int kParseReplacementCount = 9;

// The tag of a placeholder as written in a text, e.g. "[productname]".
QString ParseReplacementTag(TParseReplacement placeholder);

// A set of placeholders (a 16-bit mask), filled by ParseMarkup with those it replaced.
class TParseReplacements {
 public:
  bool Contains(TParseReplacement p) const { return (bits_ >> static_cast<int>(p)) & 1u; }
  void Include(TParseReplacement p) { bits_ = static_cast<uint16_t>(bits_ | (1u << static_cast<int>(p))); }
  bool IsEmpty() const { return bits_ == 0; }
  uint16_t Bits() const { return bits_; }

 private:
  uint16_t bits_ = 0;
};

// The source of placeholder values (the language manager implements it).
class INorvaParserSource {
 public:
  virtual ~INorvaParserSource() = default;
  virtual QString GetParseReplacementValue(TParseReplacement placeholder) = 0;
};

// Turns markup into display text. A text without "[" comes back unchanged. "[eol]" in any
// letter case becomes CR; placeholders are replaced when a source is given (and noted in
// `replaced` when given); links become <a href="key">caption</a> when `is_link` is set,
// else their caption. An empty key takes the caption as target. A link without its "]"
// or its "[/url]" ends link processing and stays as written, as do the links after it.
QString ParseMarkup(const QString& text, INorvaParserSource* source, bool is_link,
                    TParseReplacements* replaced = nullptr);

// The reverse for anchors: every <a ...=target>caption</a> becomes "[url=target]caption[/url]".
QString AnchorsToMarkup(const QString& text);

}  // namespace tolvex::lang
