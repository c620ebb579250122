/*
 * Shows text with coloured runs and links, and follows the mouse to highlight and activate the
 * links. SetLinkText parses the text, inserts it with its formats and then records the links
 * twice: link_records_ holds each link's character range, while links_ is a table of limited size
 * with an entry per visual line that a link touches. The table depends on the line wrapping, so a
 * resize rebuilds it from the records. Mouse events pass through ScanLinks, which keeps
 * current_link_, hovered_ and hand_ up to date. The first two hold indexes into links_ and must be
 * reset whenever the table is cleared.
 */
#include "ui/controls/rich_edit.h"

#include "ui/controls/fonts.h"
#include "ui/controls/style/builtin_resources.h"
#include "ui/controls/style/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <queue>
#include <vector>

namespace tolvex::controls {

namespace {

// The fingertip of the "HANDRICH" picture.
constexpr int kHandHotX = 5;
constexpr int kHandHotY = 0;

}  // namespace

QCursor HandRichCursor() {
  // Built on the first call and shared afterwards. QPixmap needs the application object, so the
  // first call must come after that exists.
  static const QCursor cursor = [] {
    QImage picture;
    if (!style::LoadBuiltinPicture(QStringLiteral("HANDRICH"), &picture)) return QCursor(Qt::PointingHandCursor);
    return QCursor(QPixmap::fromImage(picture), kHandHotX, kHandHotY);
  }();
  return cursor;
}

bool OpenLinkWithDesktop(const QString& target) {
  const QString trimmed = target.trimmed();
  QUrl url(trimmed, QUrl::StrictMode);
  if (url.scheme().isEmpty() && trimmed.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
    url = QUrl(QStringLiteral("http://") + trimmed, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
    return false;
  return QDesktopServices::openUrl(url);
}

TSRichEdit::TSRichEdit(QWidget* parent)
    : QTextEdit(parent), color_(style::RgbToWindows(0xFFFFFF)), font_color_(style::ThemeColor(1)) {
  setFrameStyle(QFrame::NoFrame);
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setAcceptRichText(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  // Without a margin the text starts at the very edge, so the wrap width equals the control's
  // inner width.
  document()->setDocumentMargin(0);
  setFont(FontFromHeight(QStringLiteral("Segoe UI"), 19));
  // Without tracking, Qt sends move events only while a button is held, and links would not react
  // to hovering. The viewport is the widget that receives them.
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  // The initialisers only store the two colours; the setters bring them into the palette.
  SetColor(color_.Stored());
  SetFontColor(font_color_.Stored());
  // Must follow setReadOnly, because it picks the interaction flags from isReadOnly.
  SetEnabledText(true);
}

void TSRichEdit::SetColor(style::TColor value) {
  color_ = value;
  QPalette p = palette();
  p.setColor(QPalette::Base, color_.Color());
  p.setColor(QPalette::Window, color_.Color());
  setPalette(p);
}

void TSRichEdit::SetFontColor(style::TColor value) {
  font_color_ = value;
  QPalette p = palette();
  p.setColor(QPalette::Text, font_color_.Color());
  setPalette(p);
}

void TSRichEdit::SetEnabledText(bool value) {
  enabled_text_ = value;
  // (The window-class double-click style of the original control has no counterpart:
  // Qt delivers double clicks to every widget.)
  if (value) {
    setTextInteractionFlags(isReadOnly() ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                         : Qt::TextEditorInteraction);
  } else {
    setTextInteractionFlags(Qt::NoTextInteraction);
    // A selection made earlier would stay highlighted, and the user could no longer remove it.
    QTextCursor c = textCursor();
    c.clearSelection();
    setTextCursor(c);
  }
  // While the pointer is over a link the hand stays, whichever mode is switched on.
  viewport()->setCursor(hand_ ? HandRichCursor() : (value ? Qt::IBeamCursor : Qt::ArrowCursor));
}

// --- content -------------------------------------------------------------------------

void TSRichEdit::EnsureLayoutWidth() {
  // A hidden control has not laid out its viewport yet; wrap at the control's width so
  // positions are right before the first show.
  const int w = std::max(1, contentsRect().width());
  // Setting the width lays the text out again, so it is done only on a real change; the half-pixel
  // tolerance avoids an exact comparison of floating-point values.
  if (std::abs(document()->textWidth() - w) > 0.5) document()->setTextWidth(w);
}

// Replaces the whole content, links included. An empty value just leaves the control empty:
// neither append_it nor add_trailing_blank_line adds a line break then.
void TSRichEdit::SetLinkText(const QString& value, bool append_it, bool add_trailing_blank_line) {
  clear();
  links_.Clear();
  link_records_.clear();
  hovered_.clear();
  current_link_ = -1;
  if (value.isEmpty()) return;
  const TParsedLinkText parsed = ParseLinkText(value);

  QTextCharFormat base;
  base.setFont(font());
  base.setForeground(font_color_.Color());
  // The lines wrap at the control's width from the start, so the text is laid out once.
  EnsureLayoutWidth();
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.setCharFormat(base);
  InsertFormatted(&cursor, parsed, base);
  // Added as a line of its own: the text ends with a line break.
  if (append_it) cursor.insertText(QStringLiteral("\n"), base);
  if (add_trailing_blank_line) cursor.insertText(QStringLiteral("\n"), base);
  cursor.endEditBlock();

  // Recorded only after the edit block has ended, because AddLinkSegments measures the laid-out
  // lines. The content was inserted at position 0, so the parser's offsets are document positions
  // as they stand, and the line breaks added behind it do not shift them.
  for (const TLinkParserInfo& record : parsed.records) {
    if (record.sType == kLinkTag) RecordLink(record.NameHyperlink, record.posLink, record.lenLink, record.sBold);
  }
  // Puts the cursor at the beginning, so the view does not start at the end of the inserted text.
  QTextCursor start(document());
  setTextCursor(start);
  viewport()->update();
}

// For a coloured run NameHyperlink carries the style description, not a target. A link sets the
// weight only when it is bold, so a plain link inside a bold run stays bold when the formats are
// combined.
QTextCharFormat TSRichEdit::RecordFormat(const TLinkParserInfo& record) {
  QTextCharFormat format;
  if (record.sType != kLinkTag) {
    const TRunStyle run = ParseRunStyle(record.NameHyperlink);
    format.setForeground(style::FromWindowsColor(style::ParseStyleColor(run.colour, font_color_.Stored())));
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.italic);
    format.setFontUnderline(run.underline);
    format.setFontStrikeOut(run.strike_out);
    return format;
  }
  format.setForeground(hyperlink_color_.Color());
  SetLinkUnderline(&format, false);
  if (record.sBold) format.setFontWeight(QFont::Bold);
  return format;
}

void TSRichEdit::InsertFormatted(QTextCursor* cursor, const TParsedLinkText& parsed, const QTextCharFormat& base) {
  // Each character takes, property by property, the value of the last record over it
  // that sets the property (as formatting the records one after the other would), found
  // in one sweep over the record boundaries with a heap of the records open there.
  const int size = static_cast<int>(parsed.content.size());
  const auto& records = parsed.records;
  std::vector<QTextCharFormat> formats;
  formats.reserve(records.size());
  for (const TLinkParserInfo& r : records) formats.push_back(RecordFormat(r));
  std::vector<int> by_start;
  // The text is cut at each point where a record starts or ends, and within a slice the format is
  // constant. A bold run over 0 to 10 with a plain link over 4 to 7 gives the slices [0, 4), [4,
  // 7) and [7, 10).
  std::vector<int> bounds{0, size};
  for (int i = 0; i < static_cast<int>(records.size()); ++i) {
    // Records are cut to the text; those that are empty or lie wholly outside it are dropped and
    // open no slice.
    const int from = std::clamp(records[i].posLink, 0, size);
    const int to = std::clamp(records[i].posLink + records[i].lenLink, 0, size);
    if (from >= to) continue;
    by_start.push_back(i);
    bounds.push_back(from);
    bounds.push_back(to);
  }
  std::stable_sort(by_start.begin(), by_start.end(),
                   [&](int a, int b) { return records[a].posLink < records[b].posLink; });
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

  // One heap per group of properties: every record sets colour and underline; coloured
  // runs and bold links set the weight; only coloured runs set italic and strike-out.
  std::priority_queue<int> any;
  std::priority_queue<int> weight;
  std::priority_queue<int> runs;
  auto end_of = [&](int i) { return records[i].posLink + records[i].lenLink; };
  // Ended records are removed only once they reach the top; one buried deeper does no harm until
  // then. In the example the link is popped at 7 and the run is on top again.
  auto top = [&](std::priority_queue<int>& heap, int at) {
    while (!heap.empty() && end_of(heap.top()) <= at) heap.pop();
    return heap.empty() ? -1 : heap.top();
  };
  size_t next = 0;
  for (size_t b = 0; b + 1 < bounds.size(); ++b) {
    const int at = bounds[b];
    // Opens the records that start at or before this boundary. by_start is sorted by start, so one
    // pass over it serves all slices.
    for (; next < by_start.size() && records[by_start[next]].posLink <= at; ++next) {
      const int i = by_start[next];
      any.push(i);
      if (records[i].sType != kLinkTag || records[i].sBold) weight.push(i);
      if (records[i].sType != kLinkTag) runs.push(i);
    }
    QTextCharFormat format = base;
    if (const int i = top(any, at); i >= 0) {
      format.setForeground(formats[i].foreground());
      format.setFontUnderline(formats[i].fontUnderline());
    }
    if (const int i = top(weight, at); i >= 0) format.setFontWeight(formats[i].fontWeight());
    if (const int i = top(runs, at); i >= 0) {
      format.setFontItalic(formats[i].fontItalic());
      format.setFontStrikeOut(formats[i].fontStrikeOut());
    }
    // Consecutive boundaries leave no gap and no overlap, so each character is inserted exactly
    // once.
    cursor->insertText(parsed.content.mid(at, bounds[b + 1] - at), format);
  }
}

// Formats text that is already in the document. Merging changes only the properties RecordFormat
// sets. Each call with a link type adds a new record and does not replace an earlier one over the
// same range.
void TSRichEdit::SetSelectionHyperlink(const QString& name, int pos, int len, int type, bool bold) {
  QTextCursor sel(document());
  sel.setPosition(pos);
  sel.setPosition(pos + len, QTextCursor::KeepAnchor);
  const TLinkParserInfo record{name, pos, len, type, bold};
  sel.mergeCharFormat(RecordFormat(record));
  if (type == kLinkTag) RecordLink(name, pos, len, bold);  // coloured runs get no link entry
}

void TSRichEdit::RecordLink(const QString& name, int pos, int len, bool bold) {
  // A link without a target uses the default one, but only if a click handler is set by now, so
  // the handler has to be set before the text. Otherwise the link keeps its look but is not
  // recorded and does not react to clicks.
  QString target = name;
  if (target.isEmpty() && link_clicked_) target = default_link_target_;
  if (target.isEmpty()) return;
  link_records_.push_back({target, pos, len, kLinkTag, bold});
  // Once the table is full, measuring further links would find no free entry.
  if (links_.Count() < TLinkTable::kCapacity) AddLinkSegments(target, pos, len);
}

// Adds an entry for each visual line the link runs over. A link at 10 with length 20 whose line
// wraps at 22 gives two entries, for 10 to 22 and 22 to 30; both carry posLink 10 and lenLink 20,
// so either one leads back to the whole link.
void TSRichEdit::AddLinkSegments(const QString& name, int pos, int len) {
  QTextDocument* doc = document();
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  const int end = pos + len;
  int at = pos;
  while (at < end) {
    const QTextBlock block = doc->findBlock(at);
    if (!block.isValid()) break;
    const QRectF block_rect = layout->blockBoundingRect(block);  // lays the block out
    const int rel = at - block.position();
    if (rel >= block.length() - 1) {  // on the line break: the link goes on in the next block
      at = block.position() + block.length();
      continue;
    }
    const QTextLine line = block.layout()->lineForTextPosition(rel);
    if (!line.isValid()) break;
    // The block's length counts its line break, which is left out here so that a segment ends with
    // the visible text.
    const int line_end = std::min(line.textStart() + line.textLength(), block.length() - 1);
    const int seg_end = std::min(line_end, end - block.position());
    // A segment that makes no progress would keep the loop running forever.
    if (seg_end <= rel) break;
    const double x0 = block_rect.x() + line.cursorToX(rel);
    const double x1 = block_rect.x() + line.cursorToX(seg_end);
    TLinkInfo entry;
    entry.NameHyperlink = name;
    // Document x less the scroll offset gives the x in the viewport.
    entry.CharStart = static_cast<int>(std::lround(x0)) - horizontalScrollBar()->value();
    entry.CharEnd = static_cast<int>(std::lround(x1)) - horizontalScrollBar()->value();
    entry.posLink = pos;
    entry.lenLink = len;
    if (!links_.Add(entry)) return;  // the table is full
    at = block.position() + seg_end;
  }
}

// Clearing the table makes old indexes meaningless, hence the reset of hovered_ and current_link_.
// The wrap width has to be right before the segments are measured.
void TSRichEdit::RebuildLinkTable() {
  links_.Clear();
  hovered_.clear();
  current_link_ = -1;
  EnsureLayoutWidth();
  for (const TLinkParserInfo& r : link_records_) {
    if (links_.Count() == TLinkTable::kCapacity) break;
    AddLinkSegments(r.NameHyperlink, r.posLink, r.lenLink);
  }
}

void TSRichEdit::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  // The lines wrap anew; the link segments follow them.
  if (!link_records_.empty()) {
    // Hovered links go back to their normal colours first, while their indexes still point to the
    // right entries; after the rebuild nothing would remember that they were highlighted.
    for (int index : hovered_) {
      if (const TLinkInfo* link = links_.At(index)) FormatLink(*link, false);
    }
    RebuildLinkTable();
  }
}

void TSRichEdit::SetLinkUnderline(QTextCharFormat* attributes, bool hover) {
  if (attributes == nullptr) return;
  // Hovering underlines a link even when underlines are switched off.
  attributes->setFontUnderline(hover || show_links_underlines_);
}

// --- positions -----------------------------------------------------------------------

int TSRichEdit::PosToChar(int x, int y) const {
  // x and y are viewport coordinates; -1 means there is no character. The fuzzy hit test below
  // also gives the nearest position for a point beside the text.
  if (document()->isEmpty()) return -1;
  const QPoint doc_point(x + horizontalScrollBar()->value(), y + verticalScrollBar()->value());
  int pos = document()->documentLayout()->hitTest(doc_point, Qt::FuzzyHit);
  if (pos < 0) return -1;
  // Cursor positions lie between characters: a point left of the position's x is over
  // the character before it, when that character is on the same line.
  if (pos > 0) {
    QTextCursor here(document());
    here.setPosition(pos);
    QTextCursor before(document());
    before.setPosition(pos - 1);
    const QRect r = cursorRect(here);
    if (x < r.x() && cursorRect(before).top() == r.top()) --pos;
  }
  return pos;
}

QPoint TSRichEdit::CharToPos(int char_index) const {
  QTextCursor c(document());
  // characterCount includes the final block separator, so the last valid cursor position is one
  // less.
  c.setPosition(std::clamp(char_index, 0, std::max(0, document()->characterCount() - 1)));
  return cursorRect(c).topLeft();
}

int TSRichEdit::GetNumLine(int x, int y) const {
  const int c = PosToChar(x, y);
  if (c < 0) return -1;
  const QTextBlock block = document()->findBlock(c);
  if (!block.isValid() || block.layout() == nullptr) return -1;
  const QTextLine line = block.layout()->lineForTextPosition(c - block.position());
  if (!line.isValid()) return -1;
  const int index = block.firstLineNumber() + line.lineNumber();
  // The lines of the text: every visual line but an empty last one.
  const QTextBlock last = document()->lastBlock();
  document()->documentLayout()->blockBoundingRect(last);  // lays the text out to its end
  int lines = last.firstLineNumber() + std::max(1, last.layout()->lineCount());
  // A last block of length 1 holds only its separator. "a", "b" and an empty third line count as 2
  // lines, and a point on the third gives -1.
  if (last.length() <= 1) --lines;
  return index < lines ? index : -1;
}

bool TSRichEdit::IsMouseOverLink(int x, int y, int link_index, int* start_char, int* link_len) const {
  const TLinkInfo* link = links_.At(link_index);
  if (link == nullptr) return false;
  // Both outputs describe the whole link, not one line of it. They are filled for any valid index,
  // even when the point is not over the link, and left untouched for an invalid one.
  if (start_char) *start_char = link->posLink;
  if (link_len) *link_len = link->lenLink;
  return links_.CoversChar(link_index, PosToChar(x, y));
}

bool TSRichEdit::OverLink(QPoint point, int index) const {
  return IsMouseOverLink(point.x(), point.y(), index, nullptr, nullptr);
}

// --- mouse, keys, focus --------------------------------------------------------------

void TSRichEdit::FormatLink(const TLinkInfo& link, bool hover) {
  QTextCursor sel(document());
  // Selects the link's full range, so the parts on other lines change colour together with the one
  // under the pointer.
  sel.setPosition(link.posLink);
  sel.setPosition(link.posLink + link.lenLink, QTextCursor::KeepAnchor);
  QTextCharFormat format;
  format.setForeground(hover ? hyperlink_hover_color_.Color() : hyperlink_color_.Color());
  SetLinkUnderline(&format, hover);
  sel.mergeCharFormat(format);
}

// Finds the link under the point and brings colours, current_link_ and the cursor into line with
// it. An empty point means the pointer has left: nothing is hit, so every hovered link is reset.
void TSRichEdit::ScanLinks(std::optional<QPoint> point) {
  bool hit = false;
  const int count = links_.Count();
  for (int i = 0; i < count; ++i) {
    const TLinkInfo& link = *links_.At(i);
    const bool shown_hovered = std::find(hovered_.begin(), hovered_.end(), i) != hovered_.end();
    if (point && OverLink(*point, i)) {
      // Only display mode recolours links on hover; with selectable text just the cursor changes.
      // The two index tests avoid formatting the link again on each mouse move.
      if (!enabled_text_ && i != current_link_ && !shown_hovered) {
        FormatLink(link, true);
        hovered_.push_back(i);
      }
      current_link_ = i;
      hit = true;
      break;  // links after the hit one keep their colours until a later scan
    }
    if (!enabled_text_ && shown_hovered) {
      // Every entry of the same link shares the text: reset it once for all of them.
      FormatLink(link, false);
      hovered_.erase(std::remove_if(hovered_.begin(), hovered_.end(),
                                    [&](int j) { return links_.At(j)->posLink == link.posLink; }),
                     hovered_.end());
    }
    current_link_ = -1;
  }
  // The cursor is set only when the state flips, not on every move.
  if (hand_ != hit) {
    hand_ = hit;
    viewport()->setCursor(hit ? HandRichCursor() : (enabled_text_ ? Qt::IBeamCursor : Qt::ArrowCursor));
  }
}

void TSRichEdit::mouseMoveEvent(QMouseEvent* event) {
  QTextEdit::mouseMoveEvent(event);
  ScanLinks(event->position().toPoint());
}

void TSRichEdit::leaveEvent(QEvent* event) {
  QTextEdit::leaveEvent(event);
  ScanLinks(std::nullopt);
}

void TSRichEdit::mousePressEvent(QMouseEvent* event) {
  QTextEdit::mousePressEvent(event);
  event->accept();  // the control keeps its clicks, also in display mode
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  ScanLinks(point);  // a press without a move before it still finds its link
  // The scan has just set hand_, so false here means there is no link under the press.
  if (!hand_) return;
  const int count = links_.Count();
  for (int i = 0; i < count; ++i) {
    if (!OverLink(point, i)) continue;
    ActivateLink(i);
    return;  // reported once, also for a link on several lines
  }
}

// Returns false only for an unknown index or an empty target. True means the click was passed on,
// even if OpenLinkWithDesktop then refused the target.
bool TSRichEdit::ActivateLink(int index) {
  const TLinkInfo* link = links_.At(index);
  if (link == nullptr || link->NameHyperlink.isEmpty()) return false;
  if (link_clicked_) {
    // The handler gets the x of the link's start and end. For a link that wraps, the end lies on
    // another line and its x can be smaller than the start's.
    link_clicked_(this, CharToPos(link->posLink).x(), CharToPos(link->posLink + link->lenLink).x(),
                  link->NameHyperlink);
  } else {
    OpenLinkWithDesktop(link->NameHyperlink);
  }
  return true;
}

void TSRichEdit::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  event->accept();
}

void TSRichEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool selecting_move = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End ||
                              key == Qt::Key_Home || key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right ||
                              key == Qt::Key_Down;
  // Display mode has no selection, so the Shift moves that would create one are swallowed. Ctrl+A
  // below is swallowed in both modes. The event stays accepted, so the parent does not see these
  // keys either.
  if (!enabled_text_ && (event->modifiers() & Qt::ShiftModifier) && selecting_move) return;
  if ((event->modifiers() & Qt::ControlModifier) && key == Qt::Key_A) return;
  QTextEdit::keyPressEvent(event);
}

void TSRichEdit::focusInEvent(QFocusEvent* event) {
  // In display mode the base class is left out on purpose, since its handler would show the caret.
  if (enabled_text_) {
    QTextEdit::focusInEvent(event);
    return;
  }
  // Display mode: no caret and no selection.
  QTextCursor c = textCursor();
  c.clearSelection();
  setTextCursor(c);
}

bool TSRichEdit::CanFocus() const {
  const QWidget* form = window();
  return isEnabled() && focusPolicy() != Qt::NoFocus && form != nullptr && form->isVisible() && form->isEnabled();
}

// When the control cannot take the focus, the ignored event goes on to the parent widget.
void TSRichEdit::contextMenuEvent(QContextMenuEvent* event) {
  if (CanFocus())
    QTextEdit::contextMenuEvent(event);
  else
    event->ignore();
}

int TSRichEdit::FullHeight() {
  EnsureLayoutWidth();
  // An empty document still reports the height of a line, so it is set to 0 here. Rounding up
  // keeps a fraction of a pixel from cutting off the last line.
  const int h = document()->isEmpty() ? 0 : static_cast<int>(std::ceil(document()->size().height()));
  text_rect_ = QRect(0, 0, contentsRect().width(), h);
  if (on_resize_request_) on_resize_request_(this, text_rect_);
  // Read from text_rect_ after the callback has run, then increased by the frame's share so the
  // result fits resize directly.
  return text_rect_.height() + (height() - contentsRect().height());
}

void TSRichEdit::AutoFullHeight() {
  // At least 10 pixels high, so a control without text does not collapse to nothing. The width
  // stays the same, and with it the line wrapping.
  resize(width(), std::max(10, FullHeight()));
  updateGeometry();
}

}  // namespace tolvex::controls
