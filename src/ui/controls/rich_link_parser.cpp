#include "ui/controls/rich_link_parser.h"

#include "lang/markup.h"

#include <algorithm>

namespace tolvex::controls {

namespace {

constexpr QChar kBreakCrLf(3);
constexpr QChar kBreakCr(1);
constexpr QChar kBreakLf(2);

// Moves and shortens the earlier ranges for `count` characters removed at `at`.
void RemoveChars(QString& text, int at, int count, std::vector<TLinkParserInfo>& records) {
  text.remove(at, count);
  for (auto& r : records) {
    const int start = r.posLink;
    const int end = r.posLink + r.lenLink;
    const int before = std::clamp(std::min(at + count, start) - at, 0, count);
    const int inside = std::max(0, std::min(at + count, end) - std::max(at, start));
    r.posLink = start - before;
    r.lenLink -= inside;
  }
}

}  // namespace

TParsedLinkText ParseLinkText(const QString& value) {
  TParsedLinkText parsed;
  if (value.isEmpty()) return parsed;
  QString text = lang::AnchorsToMarkup(value);
  text.replace(QLatin1String("\r\n"), QString(kBreakCrLf));
  text.replace(QLatin1Char('\r'), kBreakCr);
  text.replace(QLatin1Char('\n'), kBreakLf);
  text.replace(QLatin1String("[eol]"), QString(kBreakCrLf));

  const QString url_open = QStringLiteral("[url");
  const QString clr_open = QStringLiteral("[clr");
  int from = 0;
  for (;;) {
    const int url = text.indexOf(url_open, from);
    const int clr = text.indexOf(clr_open, from);
    if (url < 0 && clr < 0) break;
    const bool is_link = url >= 0 && (clr < 0 || url < clr);
    const int open = is_link ? url : clr;
    const QString closing = is_link ? QStringLiteral("[/url]") : QStringLiteral("[/clr]");
    const int name_start = open + url_open.size() + 1;
    const int bracket = text.indexOf(QLatin1Char(']'), name_start);
    const int close = bracket < 0 ? -1 : text.indexOf(closing, bracket + 1);
    if (text.mid(open + url_open.size(), 1) != QLatin1String("=") || bracket < 0 || close < 0) {
      from = open + 1;  // incomplete: left as written
      continue;
    }
    TLinkParserInfo info;
    info.NameHyperlink = text.mid(name_start, bracket - name_start);
    const QString inner = text.mid(bracket + 1, close - bracket - 1);
    info.sType = is_link ? kLinkTag : kColouredRunTag;
    if (is_link && inner.startsWith(clr_open)) {
      const int inner_bracket = inner.indexOf(QLatin1Char(']'));
      const QString parameter = inner_bracket < 0 ? inner : inner.left(inner_bracket);
      info.sBold = parameter.contains(QLatin1String("/b"));
    }
    info.posLink = open;
    info.lenLink = static_cast<int>(inner.size());
    RemoveChars(text, close, static_cast<int>(closing.size()), parsed.records);
    RemoveChars(text, open, bracket - open + 1, parsed.records);
    parsed.records.push_back(info);
  }

  for (QChar& c : text) {
    if (c == kBreakCrLf || c == kBreakCr || c == kBreakLf) c = QLatin1Char('\n');
  }
  for (auto& r : parsed.records) r.LinkText = text.mid(r.posLink, r.lenLink);
  parsed.content = text;
  return parsed;
}

bool CheckTagFormat(const QString& value, const QString& tag) {
  QString text = value;
  text.remove(QLatin1Char(' '));
  const QString open = QStringLiteral("[") + tag + QStringLiteral("=");
  const QString closing = QStringLiteral("[/") + tag + QStringLiteral("]");
  bool found = false;
  for (;;) {
    int at = text.indexOf(open);
    if (at < 0) break;
    found = true;
    text.remove(0, at + open.size());
    at = text.indexOf(QLatin1Char(']'));
    if (at < 0) return false;
    text.remove(0, at + 1);
    at = text.indexOf(closing);
    if (at < 0) return false;
    text.remove(0, at + closing.size());
  }
  return found;
}

TRunStyle ParseRunStyle(const QString& parameter) {
  TRunStyle style;
  const int slash = parameter.indexOf(QLatin1Char('/'));
  style.colour = slash < 0 ? parameter : parameter.left(slash);
  const QString flags = slash < 0 ? QString() : parameter.mid(slash);
  style.bold = flags.contains(QLatin1String("/b"));
  style.italic = flags.contains(QLatin1String("/i"));
  style.underline = flags.contains(QLatin1String("/u"));
  style.strike_out = flags.contains(QLatin1String("/so"));
  return style;
}

}  // namespace tolvex::controls
