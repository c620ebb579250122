/*
 * Breaks, measures and paints text through one layout object, so measured and drawn sizes come
 * from the same arithmetic. The public functions choose a font and a painter and hand over to Run,
 * which splits the text into lines and then either writes their extent back into the rectangle or
 * draws them one by one. A finished line holds text whose prefix characters are already removed,
 * plus the indexes to underline, so later steps must keep those indexes in step with the text.
 */
#include "ui/controls/draw_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tolvex::controls {
namespace {

struct Line {
  QString text;            // after prefix handling, tabs kept when expanded
  std::vector<int> marks;  // indexes into text of underlined characters
};

// Removes the prefix characters: "&&" becomes "&", "&x" becomes x (marked).
Line StripPrefix(const QString& text, bool prefix) {
  Line line;
  if (!prefix) {
    line.text = text;
    return line;
  }
  line.text.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
      ++i;
      // The mark is taken before the append, so it equals the index the character is about to get:
      // "A&&B&C" becomes "A&BC" with the mark 3.
      if (text[i] != QLatin1Char('&')) line.marks.push_back(static_cast<int>(line.text.size()));
    } else if (text[i] == QLatin1Char('&')) {
      continue;  // a lone trailing '&' shows nothing
    }
    line.text.append(text[i]);
  }
  return line;
}

class Layout {
 public:
  Layout(const QFont& font, unsigned flags) : fm_(font), flags_(flags) {
    // At least 1, because Width and Draw divide by it.
    tab_width_ = std::max(1, fm_.averageCharWidth() * 8);
  }

  // Width of a piece of a line starting at x = 0 (tabs expanded when asked).
  int Width(const QString& text) const {
    int x = 0;
    qsizetype start = 0;
    // Running one step past the last character lets the final piece, which no tab ends, be added
    // by the same branch.
    for (qsizetype i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == QLatin1Char('\t')) {
        x += fm_.horizontalAdvance(text.mid(start, i - start));
        // A tab moves to the next stop strictly to the right: with stops every 40 pixels, x = 35
        // goes to 40 and x = 40 goes to 80.
        if (i < text.size()) x = (x / tab_width_ + 1) * tab_width_;
        start = i + 1;
      }
    }
    return x;
  }

  std::vector<Line> Lines(const QString& text, int width) const {
    QString source = text;
    if (!(flags_ & DT_EXPANDTABS)) source.remove(QLatin1Char('\t'));
    QStringList paragraphs;
    if (flags_ & DT_SINGLELINE) {
      source.remove(QLatin1Char('\r'));
      source.remove(QLatin1Char('\n'));
      paragraphs << source;
    } else {
      // The pair has to be replaced before the single "\r"; otherwise "a\r\nb" would give three
      // lines instead of two.
      source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      source.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      paragraphs = source.split(QLatin1Char('\n'));
    }
    std::vector<Line> lines;
    const bool wrap = (flags_ & DT_WORDBREAK) && !(flags_ & DT_SINGLELINE);
    for (const QString& paragraph : paragraphs) {
      if (!wrap) {
        lines.push_back(StripPrefix(paragraph, !(flags_ & DT_NOPREFIX)));
        continue;
      }
      Wrap(paragraph, width, &lines);
    }
    return lines;
  }

  // Breaks one paragraph at spaces so that each line fits `width` where it can.
  void Wrap(const QString& paragraph, int width, std::vector<Line>* lines) const {
    const bool prefix = !(flags_ & DT_NOPREFIX);
    qsizetype start = 0;
    const qsizetype n = paragraph.size();
    if (n == 0) {
      // An empty paragraph still yields a line, so blank lines keep their height.
      lines->push_back(Line{});
      return;
    }
    while (start < n) {
      qsizetype end = start;  // end of the last word that fits
      qsizetype pos = start;
      while (pos < n) {
        qsizetype word_end = pos;
        while (word_end < n && paragraph[word_end] == QLatin1Char(' ')) ++word_end;
        while (word_end < n && paragraph[word_end] != QLatin1Char(' ')) ++word_end;
        // The whole line so far is measured again, without its prefix characters, so that
        // ampersands take no width and tabs land on the stops they will have when drawn.
        const Line candidate = StripPrefix(paragraph.mid(start, word_end - start), prefix);
        // If "aa", "aa bb" and "aa bb cc" measure 20, 50 and 80 in a width of 60, the third pass
        // stops here with end = 5; the line is "aa bb" and the next one starts at "cc".
        if (Width(candidate.text) > width && end > start) break;
        end = word_end;
        pos = word_end;
        // end has already moved past this word, so the outer loop still advances and the wide word
        // gets a line of its own.
        if (Width(candidate.text) > width) break;  // a single word wider than the line
      }
      // Cut from the raw paragraph and stripped again below, since the marks must be counted from
      // the start of this line.
      QString piece = paragraph.mid(start, end - start);
      while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
      lines->push_back(StripPrefix(piece, prefix));
      start = end;
      while (start < n && paragraph[start] == QLatin1Char(' ')) ++start;
    }
  }

  // Cuts the line so that it and "..." fit `width`.
  void Ellipsize(Line* line, int width) const {
    if (Width(line->text) <= width) return;
    const QString dots = QStringLiteral("...");
    QString text = line->text;
    while (!text.isEmpty() && Width(text + dots) > width) text.chop(1);
    // When not even the dots fit, the text has been cut to nothing and the dots alone remain,
    // wider than the rectangle.
    line->text = text + dots;
    // Marks at or after the cut would otherwise underline the dots.
    std::erase_if(line->marks, [&](int index) { return index >= text.size(); });
  }

  void Draw(QPainter* painter, const Line& line, int x, int top) const {
    const int baseline = top + fm_.ascent();
    int pen_x = x;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.text.size(); ++i) {
      if (i == line.text.size() || line.text[i] == QLatin1Char('\t')) {
        const QString piece = line.text.mid(start, i - start);
        painter->drawText(QPoint(pen_x, baseline), piece);
        pen_x += fm_.horizontalAdvance(piece);
        // Stops are counted from the line's own left edge, not from the painter's origin, which
        // keeps the drawn positions equal to what Width computes.
        if (i < line.text.size()) pen_x = x + ((pen_x - x) / tab_width_ + 1) * tab_width_;
        start = i + 1;
      }
    }
    for (int mark : line.marks) {
      // Width is used rather than a plain advance so that tabs before the marked character are
      // counted.
      const int left = x + Width(line.text.left(mark));
      const int right = left + fm_.horizontalAdvance(line.text.mid(mark, 1));
      const int y = baseline + std::max(1, fm_.underlinePos());
      painter->drawLine(left, y, right - 1, y);
    }
  }

  int LineHeight() const { return fm_.height(); }

 private:
  QFontMetrics fm_;
  unsigned flags_;
  int tab_width_;
};

int Run(QPainter* painter, const QFont& font, const QString& text, style::TRect* rect, unsigned flags) {
  const Layout layout(font, flags);
  const int width = rect->Width();
  std::vector<Line> lines;
  // Lines would return one blank line for an empty text, so it is not called and the height stays
  // 0.
  if (!text.isEmpty()) lines = layout.Lines(text, width);
  const int line_height = layout.LineHeight();
  const int height = line_height * static_cast<int>(lines.size());
  // Handled before the painter is looked at, so measuring works with a null painter.
  if (flags & DT_CALCRECT) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, layout.Width(line.text));
    rect->Right = rect->Left + widest;
    rect->Bottom = rect->Top + height;
    return height;
  }
  if (painter == nullptr) return 0;
  int top = rect->Top;
  if (flags & DT_SINGLELINE) {
    if (flags & DT_VCENTER) top = rect->Top + (rect->Height() - line_height) / 2;
    // Evaluated after DT_VCENTER and therefore wins when both flags are set, as DT_RIGHT wins over
    // DT_CENTER below.
    if (flags & DT_BOTTOM) top = rect->Bottom - line_height;
  }
  painter->save();
  painter->setFont(font);
  // Intersecting keeps any clip the caller has already set on the painter.
  if (!(flags & DT_NOCLIP)) painter->setClipRect(rect->ToQRect(), Qt::IntersectClip);
  for (Line& line : lines) {
    // The cut comes before the line is measured for alignment, so a shortened line is centred or
    // right-aligned by its final width.
    if (flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) layout.Ellipsize(&line, width);
    const int line_width = layout.Width(line.text);
    int x = rect->Left;
    if (flags & DT_CENTER) x = rect->Left + (width - line_width) / 2;
    if (flags & DT_RIGHT) x = rect->Right - line_width;
    layout.Draw(painter, line, x, top);
    top += line_height;
  }
  painter->restore();
  // For a drawn single line this is the distance from the rectangle's top to the text's bottom: a
  // 16-pixel line centred in 30 pixels starts at 7 and returns 23.
  return (flags & DT_SINGLELINE) ? top - rect->Top : height;
}

}  // namespace

int DrawText(QPainter* painter, const QString& text, style::TRect* rect, unsigned flags) {
  const QFont font = painter != nullptr ? painter->font() : QFont();
  return Run(painter, font, text, rect, flags);
}

int DrawText(QImage* image, const QFont& font, const QColor& color, const QString& text, style::TRect* rect,
             unsigned flags) {
  // Both cases run without a painter: DT_CALCRECT measures, and an unusable image ends in a return
  // of 0 with nothing painted.
  if ((flags & DT_CALCRECT) || image == nullptr || image->isNull()) return Run(nullptr, font, text, rect, flags);
  QPainter painter(image);
  painter.setPen(color);
  painter.setBrush(Qt::NoBrush);
  return Run(&painter, font, text, rect, flags);
}

int MeasureRect(const QFont& font, const QString& text, style::TRect* rect, unsigned flags) {
  return Run(nullptr, font, text, rect, flags | DT_CALCRECT);
}

QSize MeasureText(const QWidget* control, const QFont* font, const QString& text, int max_width) {
  const QFont chosen = font != nullptr ? *font : (control != nullptr ? control->font() : QFont());
  style::TRect rect{0, 0, max_width - 1, 1};
  unsigned flags = DT_CALCRECT;
  // Without DT_WORDBREAK the rectangle's width plays no part, so a max_width of 0 or less measures
  // the text with only its own line breaks.
  if (max_width > 0) flags |= DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK;
  MeasureRect(chosen, text, &rect, flags);
  return QSize(rect.Right - rect.Left + 1, rect.Bottom - rect.Top + 1);
}

}  // namespace tolvex::controls
