#include "lang/markup.h"

#include "platform/ascii_text.h"

#include <array>
#include <vector>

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

// The positions of a pattern (or a character) in a text, handed out for start positions
// that never go back: Next gives the first one at or after the start that is still
// usable. Each position is passed over at most once, so all questions together cost one
// walk through the list.
class ForwardList {
 public:
  ForwardList(const QString& text, QStringView pattern, Qt::CaseSensitivity cs) {
    for (qsizetype i = text.indexOf(pattern, 0, cs); i >= 0; i = text.indexOf(pattern, i + pattern.size(), cs))
      positions_.push_back(i);
  }
  template <typename Usable>
  qsizetype Next(qsizetype start, Usable usable) {
    while (next_ < positions_.size() && (positions_[next_] < start || !usable(positions_[next_]))) ++next_;
    return next_ < positions_.size() ? positions_[next_] : -1;
  }
  qsizetype Next(qsizetype start) {
    return Next(start, [](qsizetype) { return true; });
  }

 private:
  std::vector<qsizetype> positions_;
  size_t next_ = 0;
};

// Links become anchors (or their captions) in one pass over the text. Each opening tag,
// in order, takes the first "]" after it and the first "[/url]" after that no earlier
// link has taken; a caption is searched for links again (they are inside it), an anchor's
// caption is not, since a key-less anchor repeats its caption and a nested link would
// double the text on every round.
void ConvertLinks(QString& text, bool is_link) {
  static const QString kOpen = QStringLiteral("[url");
  static const QString kClose = QStringLiteral("[/url]");
  if (!text.contains(kOpen)) return;
  const qsizetype n = text.size();
  ForwardList closings(text, kClose, Qt::CaseSensitive);
  ForwardList brackets(text, u"]", Qt::CaseSensitive);
  // Closing tags taken by captions still ahead (only the caption form leaves them behind).
  std::vector<bool> taken(static_cast<size_t>(n), false);
  auto free_closing = [&](qsizetype at) { return !taken[static_cast<size_t>(at)]; };
  auto free_bracket = [&](qsizetype at) {
    return at < kClose.size() - 1 || !taken[static_cast<size_t>(at - kClose.size() + 1)];
  };
  QString out;
  out.reserve(n);
  // Copies text[from, to), leaving out the closing tags taken.
  auto copy = [&](qsizetype from, qsizetype to) {
    qsizetype run = from;
    for (qsizetype i = from; i < to; ++i) {
      if (!taken[static_cast<size_t>(i)]) continue;
      out.append(QStringView(text).mid(run, i - run));
      i += kClose.size() - 1;
      run = i + 1;
    }
    if (run < to) out.append(QStringView(text).mid(run, to - run));
  };
  qsizetype from = 0;
  for (;;) {
    const qsizetype open = text.indexOf(kOpen, from, Qt::CaseSensitive);
    if (open < 0) break;
    qsizetype equals = open + kOpen.size();
    while (equals < n && IsBlank(text[equals])) ++equals;
    if (equals >= n || text[equals] != u'=') break;
    const qsizetype key_end = brackets.Next(equals + 1, free_bracket);
    if (key_end < 0) break;
    const qsizetype caption_end = closings.Next(key_end + 1, free_closing);
    if (caption_end < 0) break;

    copy(from, open);
    if (is_link) {
      const QStringView key = QStringView(text).mid(equals + 1, key_end - equals - 1);
      const QStringView caption = QStringView(text).mid(key_end + 1, caption_end - key_end - 1);
      out.append(QStringLiteral("<a href=\""));
      out.append(key.isEmpty() ? caption : key);
      out.append(QStringLiteral("\">"));
      out.append(caption);
      out.append(QStringLiteral("</a>"));
      from = caption_end + kClose.size();
    } else {
      taken[static_cast<size_t>(caption_end)] = true;
      from = key_end + 1;
    }
  }
  copy(from, n);
  text = out;
}

// Takes every "<a" (any letter case) out of a link target, also one that taking another
// out would form, so no anchor is left behind in it.
QString WithoutAnchorOpenings(const QString& target) {
  QString out;
  out.reserve(target.size());
  for (const QChar c : target) {
    if ((c == u'a' || c == u'A') && out.endsWith(u'<')) {
      out.chop(1);
      continue;
    }
    out.append(c);
  }
  return out;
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

// One pass: each anchor, in order, takes the first "</a>" after it that no earlier anchor
// has taken (an anchor without one runs to the end of the text) and the first ">" after
// it that is still there and not beyond that "</a>". Its opening tag becomes
// "[url=target]", its "</a>" becomes "[/url]" (appended at the very end for an anchor
// that has none), and its caption is converted in place, so nested anchors are found
// inside it.
QString AnchorsToMarkup(const QString& text) {
  static const QString kAnchor = QStringLiteral("<a");
  static const QString kAnchorEnd = QStringLiteral("</a>");
  static const QString kLinkEnd = QStringLiteral("[/url]");
  if (!text.contains(kAnchor, Qt::CaseInsensitive)) return text;
  const qsizetype n = text.size();
  ForwardList ends(text, kAnchorEnd, Qt::CaseInsensitive);
  std::vector<qsizetype> gts;
  for (qsizetype i = 0; i < n; ++i) {
    if (text[i] == u'>') gts.push_back(i);
  }
  size_t next_gt = 0;
  std::vector<bool> taken_end(static_cast<size_t>(n), false);  // an "</a>" taken starts here
  auto removed_gt = [&](qsizetype at) { return at >= 3 && taken_end[static_cast<size_t>(at - 3)]; };
  // Appends text[from, to) with the taken "</a>" in it written as "[/url]".
  auto copy_into = [&](QString* out, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
      if (taken_end[static_cast<size_t>(i)]) {
        out->append(kLinkEnd);
        i += kAnchorEnd.size() - 1;
      } else {
        out->append(text[i]);
      }
    }
  };
  QString out;
  out.reserve(n + n / 4);
  int unclosed = 0;
  qsizetype p = 0;
  while (p < n) {
    if (taken_end[static_cast<size_t>(p)]) {
      out.append(kLinkEnd);
      p += kAnchorEnd.size();
      continue;
    }
    if (text[p] != u'<' || p + 1 >= n || (text[p + 1] != u'a' && text[p + 1] != u'A')) {
      out.append(text[p++]);
      continue;
    }
    const qsizetype body_begin = p + kAnchor.size();
    const qsizetype close = ends.Next(body_begin, [&](qsizetype at) { return !taken_end[static_cast<size_t>(at)]; });
    const qsizetype inner_end = close >= 0 ? close : n;
    while (next_gt < gts.size() && (gts[next_gt] < body_begin || removed_gt(gts[next_gt]))) ++next_gt;
    qsizetype gt = next_gt < gts.size() ? gts[next_gt] : -1;
    if (gt > inner_end) gt = -1;  // the ">" of the closing tag does not end the opening one
    QString body;
    copy_into(&body, body_begin, gt >= 0 ? gt : inner_end);
    if (gt < 0 && close < 0) {
      // The body runs to the end of the text, over the "[/url]" of the anchors before it
      // that have no "</a>" either.
      for (; unclosed > 0; --unclosed) body.append(kLinkEnd);
    }
    const qsizetype equals = body.indexOf(u'=');
    const QString target = equals >= 0 ? WithoutAnchorOpenings(Dequote(QString::fromStdString(platform::TrimControls(
                                             QStringView(body).mid(equals + 1).toUtf8().toStdString()))))
                                       : QString();
    out.append(QStringLiteral("[url="));
    out.append(target);
    out.append(u']');
    if (close >= 0) {
      taken_end[static_cast<size_t>(close)] = true;
    } else {
      ++unclosed;
    }
    p = gt >= 0 ? gt + 1 : inner_end;  // the caption follows; a body without ">" has none
  }
  for (int i = 0; i < unclosed; ++i) out.append(kLinkEnd);
  return out;
}

}  // namespace tolvex::lang
