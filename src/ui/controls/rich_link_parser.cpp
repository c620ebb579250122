#include "ui/controls/rich_link_parser.h"

#include "lang/markup.h"

#include <algorithm>
#include <vector>

namespace tolvex::controls {

namespace {

// Every line break (CR LF, lone CR, lone LF, "[eol]") becomes one "\n", so that each
// counts as one character as the text control counts them; so do the characters 1 to 3
// that stood for breaks in earlier texts.
QString NormalizeBreaks(const QString& text) {
  QString out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r')) {
      if (i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
      out.append(QLatin1Char('\n'));
    } else if (c.unicode() >= 1 && c.unicode() <= 3) {
      out.append(QLatin1Char('\n'));
    } else if (c == QLatin1Char('[') && QStringView(text).mid(i, 5) == QLatin1String("[eol]")) {
      out.append(QLatin1Char('\n'));
      i += 4;
    } else {
      out.append(c);
    }
  }
  return out;
}

// The positions of `pattern` in `text`, in order (the closing tags cannot overlap
// themselves).
std::vector<qsizetype> FindAll(const QString& text, QLatin1String pattern) {
  std::vector<qsizetype> at;
  for (qsizetype i = text.indexOf(pattern); i >= 0; i = text.indexOf(pattern, i + pattern.size())) at.push_back(i);
  return at;
}

// Hands out, for start positions that never go back, the first listed position at or
// after the start that is still usable. Every position is passed over at most once, so
// all questions together cost one walk through the list.
class ForwardFinder {
 public:
  explicit ForwardFinder(std::vector<qsizetype> positions) : positions_(std::move(positions)) {}
  template <typename Usable>
  qsizetype Next(qsizetype start, Usable usable) {
    while (next_ < positions_.size() && (positions_[next_] < start || !usable(positions_[next_]))) ++next_;
    return next_ < positions_.size() ? positions_[next_] : -1;
  }

 private:
  std::vector<qsizetype> positions_;
  size_t next_ = 0;
};

// A parsed tag while parsing goes on: its text as the range [begin, end) of the
// normalized value; the tags removed from it are subtracted at the end.
struct PendingRecord {
  TLinkParserInfo info;
  qsizetype begin = 0;
  qsizetype end = 0;
};

}  // namespace

// The tags are consumed in the order of their opening tags, each taking the first "]"
// and the first closing tag after it that no earlier tag has taken, so a nested tag comes
// after the one around it. Removed characters are only marked; the text and every range
// are worked out in one pass at the end, so no removal shifts the rest of a long text.
// Tags are looked for in the value as written: a tag that would only appear once the
// characters between its pieces are removed stays text.
TParsedLinkText ParseLinkText(const QString& value) {
  TParsedLinkText parsed;
  if (value.isEmpty()) return parsed;
  const QString text = NormalizeBreaks(lang::AnchorsToMarkup(value));
  const qsizetype n = text.size();
  std::vector<bool> removed(static_cast<size_t>(n), false);
  auto usable = [&](qsizetype at) { return !removed[static_cast<size_t>(at)]; };

  std::vector<qsizetype> brackets;
  for (qsizetype i = 0; i < n; ++i) {
    if (text[i] == QLatin1Char(']')) brackets.push_back(i);
  }
  ForwardFinder bracket_finder(std::move(brackets));
  const QLatin1String url_close("[/url]");
  const QLatin1String clr_close("[/clr]");
  ForwardFinder url_closings(FindAll(text, url_close));
  ForwardFinder clr_closings(FindAll(text, clr_close));
  auto remove = [&](qsizetype from, qsizetype count) { std::fill_n(removed.begin() + from, count, true); };

  std::vector<PendingRecord> pending;
  const QStringView view(text);
  qsizetype p = 0;
  while (p + 5 <= n) {
    const QStringView head = view.mid(p, 4);
    const bool is_link = head == QLatin1String("[url");
    if ((!is_link && head != QLatin1String("[clr")) || !usable(p) || text[p + 4] != QLatin1Char('=')) {
      ++p;
      continue;
    }
    const qsizetype bracket = bracket_finder.Next(p + 5, usable);
    ForwardFinder& closings = is_link ? url_closings : clr_closings;
    const qsizetype close = bracket < 0 ? -1 : closings.Next(bracket + 1, usable);
    if (close < 0) {
      ++p;  // incomplete: left as written
      continue;
    }
    PendingRecord record;
    for (qsizetype i = p + 5; i < bracket; ++i) {
      if (usable(i)) record.info.NameHyperlink.append(text[i]);
    }
    record.info.sType = is_link ? kLinkTag : kColouredRunTag;
    record.begin = bracket + 1;
    record.end = close;
    // The link text as it reads now starts after the closing tags taken from its front.
    qsizetype first = record.begin;
    while (first < close && !usable(first)) ++first;
    if (is_link && view.mid(first, 4) == QLatin1String("[clr")) {
      // The run's parameter: up to its "]", or the whole link text without one.
      const qsizetype inner = bracket_finder.Next(first, usable);
      const qsizetype parameter_end = inner < 0 || inner > close ? close : inner;
      record.info.sBold = view.mid(first, parameter_end - first).contains(QLatin1String("/b"));
    }
    remove(close, url_close.size());
    remove(p, bracket - p + 1);
    pending.push_back(std::move(record));
    p = bracket + 1;
  }

  // kept[i]: how many characters before position i stay.
  std::vector<int> kept(static_cast<size_t>(n) + 1, 0);
  parsed.content.reserve(n);
  for (qsizetype i = 0; i < n; ++i) {
    kept[static_cast<size_t>(i) + 1] = kept[static_cast<size_t>(i)] + (removed[static_cast<size_t>(i)] ? 0 : 1);
    if (!removed[static_cast<size_t>(i)]) parsed.content.append(text[i]);
  }
  parsed.records.reserve(pending.size());
  for (PendingRecord& r : pending) {
    r.info.posLink = kept[static_cast<size_t>(r.begin)];
    r.info.lenLink = kept[static_cast<size_t>(r.end)] - r.info.posLink;
    parsed.records.push_back(std::move(r.info));
  }
  return parsed;
}

bool CheckTagFormat(const QString& value, const QString& tag) {
  QString text = value;
  text.remove(QLatin1Char(' '));
  const QString open = QStringLiteral("[") + tag + QStringLiteral("=");
  const QString closing = QStringLiteral("[/") + tag + QStringLiteral("]");
  // Each search goes on from where the last one ended, as if the text before it had
  // been cut off.
  bool found = false;
  qsizetype from = 0;
  for (;;) {
    qsizetype at = text.indexOf(open, from);
    if (at < 0) break;
    found = true;
    at = text.indexOf(QLatin1Char(']'), at + open.size());
    if (at < 0) return false;
    at = text.indexOf(closing, at + 1);
    if (at < 0) return false;
    from = at + closing.size();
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
