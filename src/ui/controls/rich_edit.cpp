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

namespace tolvex::controls {

namespace {

// The fingertip of the "HANDRICH" picture.
constexpr int kHandHotX = 5;
constexpr int kHandHotY = 0;

QColor Qc(style::TColor c) { return style::FromWindowsColor(c); }

}  // namespace

QCursor HandRichCursor() {
  static const QCursor cursor = [] {
    const QString path = style::FindRawDataResource(QStringLiteral("HANDRICH"));
    const QPixmap pixmap(path);
    return pixmap.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(pixmap, kHandHotX, kHandHotY);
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
  document()->setDocumentMargin(0);
  setFont(FontFromHeight(QStringLiteral("Segoe UI"), 19));
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  SetColor(color_);
  SetFontColor(font_color_);
  SetEnabledText(true);
}

void TSRichEdit::SetColor(style::TColor value) {
  color_ = value;
  QPalette p = palette();
  p.setColor(QPalette::Base, Qc(value));
  p.setColor(QPalette::Window, Qc(value));
  setPalette(p);
}

void TSRichEdit::SetFontColor(style::TColor value) {
  font_color_ = value;
  QPalette p = palette();
  p.setColor(QPalette::Text, Qc(value));
  setPalette(p);
}

void TSRichEdit::SetEnabledText(bool value) {
  fEnabledText = value;
  // (The window-class double-click style of the original control has no counterpart:
  // Qt delivers double clicks to every widget.)
  if (value) {
    setTextInteractionFlags(isReadOnly() ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                         : Qt::TextEditorInteraction);
  } else {
    setTextInteractionFlags(Qt::NoTextInteraction);
    QTextCursor c = textCursor();
    c.clearSelection();
    setTextCursor(c);
  }
  viewport()->setCursor(hand_ ? HandRichCursor() : (value ? Qt::IBeamCursor : Qt::ArrowCursor));
}

// --- content -------------------------------------------------------------------------

void TSRichEdit::EnsureLayoutWidth() {
  // A hidden control has not laid out its viewport yet; wrap at the control's width so
  // positions are right before the first show.
  const int w = std::max(1, contentsRect().width());
  if (std::abs(document()->textWidth() - w) > 0.5) document()->setTextWidth(w);
}

void TSRichEdit::SetLinkText(const QString& value, bool append_it, bool add_trailing_blank_line) {
  clear();
  aLinks.Clear();
  link_records_.clear();
  hovered_.clear();
  fCurrentLink = -1;
  if (value.isEmpty()) return;
  const TParsedLinkText parsed = ParseLinkText(value);

  QTextCharFormat base;
  base.setFont(font());
  base.setForeground(Qc(font_color_));
  QTextCursor cursor(document());
  cursor.setCharFormat(base);
  // Appending to the emptied control puts the text on its first line either way.
  Q_UNUSED(append_it);
  cursor.insertText(parsed.content, base);
  EnsureLayoutWidth();

  for (const TLinkParserInfo& record : parsed.records) {
    QTextCursor sel(document());
    const int end = document()->characterCount() - 1;
    sel.setPosition(std::clamp(record.posLink, 0, end));
    sel.setPosition(std::clamp(record.posLink + record.lenLink, 0, end), QTextCursor::KeepAnchor);
    SetSelectionHyperlink(record.NameHyperlink, sel.selectionStart(), sel.selectionEnd() - sel.selectionStart(),
                          record.sType, record.sBold);
  }
  if (add_trailing_blank_line) {
    QTextCursor tail(document());
    tail.movePosition(QTextCursor::End);
    tail.insertText(QStringLiteral("\n"), base);
  }
  QTextCursor start(document());
  setTextCursor(start);
  viewport()->update();
}

void TSRichEdit::SetSelectionHyperlink(const QString& name, int pos, int len, int type, bool bold) {
  QTextCursor sel(document());
  sel.setPosition(pos);
  sel.setPosition(pos + len, QTextCursor::KeepAnchor);
  QTextCharFormat format;
  if (type != kLinkTag) {
    const TRunStyle run = ParseRunStyle(name);
    format.setForeground(Qc(style::ParseStyleColor(run.colour, font_color_)));
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.italic);
    format.setFontUnderline(run.underline);
    format.setFontStrikeOut(run.strike_out);
    sel.mergeCharFormat(format);
    return;  // coloured runs get no link entry
  }
  format.setForeground(Qc(FHyperlinkColor));
  SetLinkUnderline(&format, false);
  if (bold) format.setFontWeight(QFont::Bold);
  sel.mergeCharFormat(format);

  QString target = name;
  if (target.isEmpty() && fLinkClicked) target = default_link_target_;
  if (target.isEmpty()) return;
  link_records_.push_back({target, QString(), pos, len, kLinkTag, bold});
  AddLinkSegments(target, pos, len);
}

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
    const int line_end = std::min(line.textStart() + line.textLength(), block.length() - 1);
    const int seg_end = std::min(line_end, end - block.position());
    if (seg_end <= rel) break;
    const double x0 = block_rect.x() + line.cursorToX(rel);
    const double x1 = block_rect.x() + line.cursorToX(seg_end);
    TLinkInfo entry;
    entry.NameHyperlink = name;
    entry.CharStart = static_cast<int>(std::lround(x0)) - horizontalScrollBar()->value();
    entry.CharEnd = static_cast<int>(std::lround(x1)) - horizontalScrollBar()->value();
    entry.posLink = pos;
    entry.lenLink = len;
    if (!aLinks.Add(entry)) return;  // the table is full
    at = block.position() + seg_end;
  }
}

void TSRichEdit::RebuildLinkTable() {
  aLinks.Clear();
  hovered_.clear();
  fCurrentLink = -1;
  EnsureLayoutWidth();
  for (const TLinkParserInfo& r : link_records_) AddLinkSegments(r.NameHyperlink, r.posLink, r.lenLink);
}

void TSRichEdit::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  // The lines wrap anew; the link segments follow them.
  if (!link_records_.empty()) {
    for (int index : hovered_) {
      if (const TLinkInfo* link = aLinks.At(index)) FormatLink(*link, false);
    }
    RebuildLinkTable();
  }
}

void TSRichEdit::SetLinkUnderline(QTextCharFormat* attributes, bool hover) {
  if (attributes == nullptr) return;
  attributes->setFontUnderline(hover || fShowLinksUnderlines);
}

// --- positions -----------------------------------------------------------------------

int TSRichEdit::PosToChar(int x, int y) const {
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
  return block.firstLineNumber() + line.lineNumber();
}

bool TSRichEdit::IsMouseOverLink(int x, int y, int link_index, int* start_char, int* link_len) const {
  const TLinkInfo* link = aLinks.At(link_index);
  if (link == nullptr) return false;
  if (start_char) *start_char = link->posLink;
  if (link_len) *link_len = link->lenLink;
  return aLinks.CoversChar(link_index, PosToChar(x, y));
}

bool TSRichEdit::OverLink(QPoint point, int index) const {
  return IsMouseOverLink(point.x(), point.y(), index, nullptr, nullptr);
}

// --- mouse, keys, focus --------------------------------------------------------------

void TSRichEdit::FormatLink(const TLinkInfo& link, bool hover) {
  QTextCursor sel(document());
  sel.setPosition(link.posLink);
  sel.setPosition(link.posLink + link.lenLink, QTextCursor::KeepAnchor);
  QTextCharFormat format;
  format.setForeground(Qc(hover ? FHyperlinkHoverColor : FHyperlinkColor));
  SetLinkUnderline(&format, hover);
  sel.mergeCharFormat(format);
}

void TSRichEdit::ScanLinks(std::optional<QPoint> point) {
  bool hit = false;
  const int count = aLinks.Count();
  for (int i = 0; i < count; ++i) {
    const TLinkInfo& link = *aLinks.At(i);
    const bool shown_hovered = std::find(hovered_.begin(), hovered_.end(), i) != hovered_.end();
    if (point && OverLink(*point, i)) {
      if (!fEnabledText && i != fCurrentLink && !shown_hovered) {
        FormatLink(link, true);
        hovered_.push_back(i);
      }
      fCurrentLink = i;
      hit = true;
      break;  // links after the hit one keep their colours until a later scan
    }
    if (!fEnabledText && shown_hovered) {
      // Every entry of the same link shares the text: reset it once for all of them.
      FormatLink(link, false);
      hovered_.erase(std::remove_if(hovered_.begin(), hovered_.end(),
                                    [&](int j) { return aLinks.At(j)->posLink == link.posLink; }),
                     hovered_.end());
    }
    fCurrentLink = -1;
  }
  if (hand_ != hit) {
    hand_ = hit;
    viewport()->setCursor(hit ? HandRichCursor() : (fEnabledText ? Qt::IBeamCursor : Qt::ArrowCursor));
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
  if (!hand_) return;
  const int count = aLinks.Count();
  for (int i = 0; i < count; ++i) {
    if (!OverLink(point, i)) continue;
    ActivateLink(i);
    return;  // reported once, also for a link on several lines
  }
}

bool TSRichEdit::ActivateLink(int index) {
  const TLinkInfo* link = aLinks.At(index);
  if (link == nullptr || link->NameHyperlink.isEmpty()) return false;
  if (fLinkClicked) {
    fLinkClicked(this, CharToPos(link->posLink).x(), CharToPos(link->posLink + link->lenLink).x(), link->NameHyperlink);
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
  if (!fEnabledText && (event->modifiers() & Qt::ShiftModifier) && selecting_move) return;
  if ((event->modifiers() & Qt::ControlModifier) && key == Qt::Key_A) return;
  QTextEdit::keyPressEvent(event);
}

void TSRichEdit::focusInEvent(QFocusEvent* event) {
  if (fEnabledText) {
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

void TSRichEdit::contextMenuEvent(QContextMenuEvent* event) {
  if (CanFocus())
    QTextEdit::contextMenuEvent(event);
  else
    event->ignore();
}

int TSRichEdit::FullHeight() {
  EnsureLayoutWidth();
  const int h = document()->isEmpty() ? 0 : static_cast<int>(std::ceil(document()->size().height()));
  FTextRect = QRect(0, 0, contentsRect().width(), h);
  if (FOnResizeRequest) FOnResizeRequest(this, FTextRect);
  return FTextRect.height() + (height() - contentsRect().height());
}

void TSRichEdit::AutoFullHeight() {
  resize(width(), std::max(10, FullHeight()));
  updateGeometry();
}

}  // namespace tolvex::controls
