/*
 * Gives the links of a rich text a keyboard focus. An event filter on the text turns focus and key
 * events into a link table index; SetFocused stores it, places the outline over the link and
 * announces the change. LinkStarts gives the entries that Tab steps through, and Update decides
 * after content changes whether the text accepts the focus at all.
 */
#include "ui/controls/link_keyboard.h"

#include "ui/controls/focus_cue.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/style/theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTimer>

namespace tolvex::controls {
namespace {

// The outline of the focused link, drawn over the text's viewport.
class TLinkOutline : public QWidget {
 public:
  explicit TLinkOutline(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QPen pen(style::FromWindowsColor(FocusAccentColor()));
    pen.setWidthF(1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
};

}  // namespace

// The outline is a child of the viewport because cursorRect, from which its geometry comes, gives
// viewport coordinates.
TLinkKeyboard::TLinkKeyboard(TSRichEdit* text)
    : QObject(text), text_(text), outline_(new TLinkOutline(text->viewport())) {
  setObjectName(QStringLiteral("tolvexLinkKeyboard"));
  text_->installEventFilter(this);
  // The link table is rebuilt after the content changes: look at it once that is done.
  connect(text_->document(), &QTextDocument::contentsChanged, this, &TLinkKeyboard::Update, Qt::QueuedConnection);
  Update();
}

QList<int> TLinkKeyboard::LinkStarts() const {
  QList<int> starts;
  const TLinkTable& links = text_->Links();
  for (int i = 0; i < links.Count(); ++i) {
    // Entries of one link share posLink and are compared with their neighbour only: positions 5,
    // 5, 20 give the starts 0 and 2.
    if (i == 0 || links.At(i)->posLink != links.At(i - 1)->posLink) starts << i;
  }
  return starts;
}

QRect TLinkKeyboard::LinkRect(int index) const {
  const TLinkInfo* link = text_->Links().At(index);
  if (link == nullptr || link->NameHyperlink.isEmpty()) return QRect();
  QTextCursor cursor(text_->document());
  cursor.setPosition(link->posLink);
  QRect area = text_->cursorRect(cursor);
  // Includes the position behind the last character: posLink 10 with lenLink 3 unites the caret
  // rectangles at 10 to 13.
  for (int pos = link->posLink + 1; pos <= link->posLink + link->lenLink; ++pos) {
    cursor.setPosition(pos);
    area = area.united(text_->cursorRect(cursor));
  }
  return area.adjusted(-2, 0, 2, 0);
}

void TLinkKeyboard::Update() {
  const bool has_links = !LinkStarts().isEmpty();
  text_->setFocusPolicy(has_links ? Qt::StrongFocus : Qt::NoFocus);
  if (!has_links) SetFocused(-1);
}

void TLinkKeyboard::SetFocused(int index) {
  if (index >= 0) {
    outline_->setGeometry(LinkRect(index));
    outline_->show();
    outline_->raise();
  } else {
    outline_->hide();
  }
  // Tested after the outline is placed, so a call with the same index still moves it, as the
  // resize handling needs, but emits no signal.
  if (focused_ == index) return;
  focused_ = index;
  emit focusedLinkChanged(index);
}

bool TLinkKeyboard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != text_) return false;
  const QList<int> starts = LinkStarts();
  switch (event->type()) {
    case QEvent::FocusIn:
      if (!starts.isEmpty()) {
        const bool backwards = static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason;
        // Shift+Tab enters the text from behind, so it starts at the last link.
        SetFocused(backwards ? starts.last() : starts.first());
      }
      break;
    case QEvent::FocusOut:
      SetFocused(-1);
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (focused_ < 0 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) break;
      const qsizetype at = starts.indexOf(focused_);
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
          text_->ActivateLink(focused_);
          return true;
        case Qt::Key_Tab:
          // With starts 0, 2, 5 and link 2 focused, Tab goes to 5 and is consumed; at 5 the event
          // passes on, so the focus can leave the text.
          if (!(key->modifiers() & Qt::ShiftModifier) && at >= 0 && at + 1 < starts.size()) {
            SetFocused(starts[at + 1]);
            return true;
          }
          if ((key->modifiers() & Qt::ShiftModifier) && at > 0) {
            SetFocused(starts[at - 1]);
            return true;
          }
          break;
        case Qt::Key_Backtab:
          if (at > 0) {
            SetFocused(starts[at - 1]);
            return true;
          }
          break;
        default:
          break;
      }
      break;
    }
    case QEvent::Resize:
      // The filter sees the resize before the text does, so the link is measured in a later pass
      // of the event loop. The index is read at that moment; if the focus has gone by then, the
      // outline stays hidden.
      if (focused_ >= 0) QTimer::singleShot(0, this, [this] { SetFocused(focused_); });
      break;
    default:
      break;
  }
  return false;
}

TLinkKeyboard* EnableLinkKeyboard(TSRichEdit* text) {
  if (text == nullptr) return nullptr;
  // Relies on the object name set in the constructor; if the two differed, each call would attach
  // another filter.
  if (auto* existing =
          text->findChild<TLinkKeyboard*>(QStringLiteral("tolvexLinkKeyboard"), Qt::FindDirectChildrenOnly))
    return existing;
  return new TLinkKeyboard(text);
}

}  // namespace tolvex::controls
