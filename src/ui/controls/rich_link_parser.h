// The tag markup of the hyperlink rich text: "[url=NAME]TEXT[/url]" links,
// "[clr=COLOUR/b/i/u/so]TEXT[/clr]" coloured runs and "[eol]" breaks, turned into plain
// content and a list of formatted ranges. Pure text work, no widgets.
#pragma once

#include <QString>

#include <vector>

namespace tolvex::controls {

// One parsed tag. The text it covers is content.mid(posLink, lenLink); it is not kept as
// a copy of its own, since nested tags would copy a long text once per tag.
struct TLinkParserInfo {
  QString NameHyperlink;  // a link's target, or a coloured run's colour and flags
  int posLink = 0;        // 0-based position of the covered text in the content
  int lenLink = 0;        // its length
  int sType = 0;          // 0 link, 1 coloured run
  bool sBold = false;     // a link whose text starts with a bold coloured run
};

inline constexpr int kLinkTag = 0;
inline constexpr int kColouredRunTag = 1;

struct TParsedLinkText {
  // The text without tags. Every line break (CR LF, CR, LF, "[eol]") is one "\n", so
  // positions count each break as one character, as the text control does.
  QString content;
  std::vector<TLinkParserInfo> records;  // in the order the tags were found
};

// Parses `value`: HTML-style anchors become link tags first; tags are consumed in the
// order of their first appearance, nested ones after the tag around them. A tag that is
// not complete (no "=" right after its name, no "]", or no closing tag) stays in the text
// as written and parsing goes on after it. Removing the tags of a nested tag also
// shortens the ranges of the tags around it, so every range covers exactly its visible
// text. Tags are recognised as written: characters that would only form a tag once the
// tags between them are gone stay text. Linear in the length of the value.
TParsedLinkText ParseLinkText(const QString& value);

// Whether `value` (blanks ignored) holds at least one "[TAG=...]...[/TAG]" and every
// opening of TAG has its "]" and its closing tag.
bool CheckTagFormat(const QString& value, const QString& tag);

// A coloured run's parameter split at its first "/": the colour text and the flags.
struct TRunStyle {
  QString colour;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
};
TRunStyle ParseRunStyle(const QString& parameter);

}  // namespace tolvex::controls
