#include "lang/markup.h"

#include "platform/ascii_text.h"

#include <array>

namespace tolvex::lang {

namespace {

constexpr std::array<const char16_t*, kParseReplacementCount> kTags = {
    u"[productname]",  u"[companyname]", u"[consolename]", u"[cloudconsolename]", u"[workspacename]",
    u"[supportemail]", u"[cloudapp]",    u"[updatefeed]",  u"[brandname]",
};

bool IsBlank(QChar c) { return c.unicode() <= 32; }

// A value in double quotes loses them (a doubled quote inside stands for one); an
// unterminated quote leaves the value as it is.
QString Dequote(const QString& value) {
  if (!value.startsWith(u'"')) return value;
  QString out;
  for (qsizetype i = 1; i < value.size(); ++i) {
    if (value[i] != u'"') {
      out += value[i];
    } else if (i + 1 < value.size() && value[i + 1] == u'"') {
      out += u'"';
      ++i;
    } else {
      return out;
    }
  }
  return value;
}

void ReplacePlaceholders(QString& text, INorvaParserSource& source, TParseReplacements* replaced) {
  for (int i = 0; i < kParseReplacementCount; ++i) {
    const auto placeholder = static_cast<TParseReplacement>(i);
    const QString tag = QString::fromUtf16(kTags[static_cast<size_t>(i)]);
    if (!text.contains(tag, Qt::CaseInsensitive)) continue;
    const QString value = source.GetParseReplacementValue(placeholder);
    text.replace(tag, value, Qt::CaseInsensitive);
    if (replaced) replaced->Include(placeholder);
  }
}

void ConvertLinks(QString& text, bool is_link) {
  static const QString kOpen = QStringLiteral("[url");
  static const QString kClose = QStringLiteral("[/url]");
  qsizetype from = 0;
  for (;;) {
    const qsizetype open = text.indexOf(kOpen, from, Qt::CaseSensitive);
    if (open < 0) return;
    qsizetype equals = open + kOpen.size();
    while (equals < text.size() && IsBlank(text[equals])) ++equals;
    if (equals >= text.size() || text[equals] != u'=') return;
    const qsizetype key_end = text.indexOf(u']', equals + 1);
    if (key_end < 0) return;
    const qsizetype caption_end = text.indexOf(kClose, key_end + 1, Qt::CaseSensitive);
    if (caption_end < 0) return;

    const QString key = text.mid(equals + 1, key_end - equals - 1);
    const QString caption = text.mid(key_end + 1, caption_end - key_end - 1);
    QString produced;
    if (is_link) {
      produced = QStringLiteral("<a href=\"") + (key.isEmpty() ? caption : key) + QStringLiteral("\">") + caption +
                 QStringLiteral("</a>");
    } else {
      produced = caption;
    }
    text.replace(open, caption_end + kClose.size() - open, produced);
    // A caption is searched again for links; an anchor is not, since a key-less anchor
    // repeats its caption and a nested link would double the text on every round.
    from = is_link ? open + produced.size() : open;
  }
}

}  // namespace

QString ParseReplacementTag(TParseReplacement placeholder) {
  const auto i = static_cast<size_t>(placeholder);
  return i < kTags.size() ? QString::fromUtf16(kTags[i]) : QString();
}

QString ParseMarkup(const QString& text, INorvaParserSource* source, bool is_link, TParseReplacements* replaced) {
  if (!text.contains(u'[')) return text;
  QString out = text;
  out.replace(QStringLiteral("[eol]"), QStringLiteral("\r"), Qt::CaseInsensitive);
  if (source) ReplacePlaceholders(out, *source, replaced);
  ConvertLinks(out, is_link);
  return out;
}

QString AnchorsToMarkup(const QString& text) {
  static const QString kAnchor = QStringLiteral("<a");
  static const QString kAnchorEnd = QStringLiteral("</a>");
  QString out = text;
  qsizetype from = 0;
  for (;;) {
    const qsizetype start = out.indexOf(kAnchor, from, Qt::CaseInsensitive);
    if (start < 0) return out;
    const qsizetype close = out.indexOf(kAnchorEnd, start + kAnchor.size(), Qt::CaseInsensitive);
    const qsizetype inner_end = close >= 0 ? close : out.size();
    const qsizetype anchor_end = close >= 0 ? close + kAnchorEnd.size() : out.size();
    const qsizetype body_begin = start + kAnchor.size();
    qsizetype gt = out.indexOf(u'>', body_begin);
    if (gt > inner_end) gt = -1;  // the ">" of the closing tag does not end the opening one
    const QStringView body = QStringView(out).mid(body_begin, (gt >= 0 ? gt : inner_end) - body_begin);
    const QString caption = gt >= 0 ? out.mid(gt + 1, inner_end - gt - 1) : QString();
    const qsizetype equals = body.indexOf(u'=');
    const QString target = equals >= 0 ? Dequote(platform::TrimControls(body.mid(equals + 1))) : QString();
    out.replace(start, anchor_end - start,
                QStringLiteral("[url=") + target + u']' + caption + QStringLiteral("[/url]"));
    // Only the target and caption can hold another "<a", and each round removes one.
    from = start;
  }
}

}  // namespace tolvex::lang
