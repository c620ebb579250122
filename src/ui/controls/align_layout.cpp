/*
 * Places child widgets by docking them to edges or by holding their distance to edges. Every entry
 * is kept in one list, and Qt calls setGeometry when the parent resizes or the layout is
 * invalidated. That method first moves the anchored widgets, then lets the docked ones consume one
 * shared rectangle through AlignRect, so list order and alignment together decide who gets the
 * outer space. Items belong to the layout until takeAt hands them over.
 */
#include "ui/controls/align_layout.h"

#include <QWidget>

#include <algorithm>

namespace tolvex::controls {

// Margins count towards the space taken. With a space of 200 x 100 at 0,0, a top widget 30 high
// with margins of 5 lands at 5,5 sized 190 x 30, and the space then starts at 40 with height 60.
// Only the amount taken is capped at what is left; the widget's own height or width is returned
// uncut. alNone returns a null rectangle and leaves the space alone.
QRect AlignRect(QRect* space, TAlign align, QSize size, QMargins margins) {
  const int left = space->left();
  const int top = space->top();
  const int width = std::max(0, space->width());
  const int height = std::max(0, space->height());
  const int inner_width = std::max(0, width - margins.left() - margins.right());
  const int inner_height = std::max(0, height - margins.top() - margins.bottom());
  QRect result;
  switch (align) {
    case TAlign::alTop: {
      result = QRect(left + margins.left(), top + margins.top(), inner_width, size.height());
      const int used = std::min(height, margins.top() + size.height() + margins.bottom());
      space->setTop(top + used);
      break;
    }
    case TAlign::alBottom: {
      const int used = std::min(height, margins.top() + size.height() + margins.bottom());
      result =
          QRect(left + margins.left(), top + height - margins.bottom() - size.height(), inner_width, size.height());
      // The rectangle is computed from the full height before this line shrinks it; setHeight
      // keeps the top, so the space loses its lower strip.
      space->setHeight(height - used);
      break;
    }
    case TAlign::alLeft: {
      result = QRect(left + margins.left(), top + margins.top(), size.width(), inner_height);
      const int used = std::min(width, margins.left() + size.width() + margins.right());
      space->setLeft(left + used);
      break;
    }
    case TAlign::alRight: {
      const int used = std::min(width, margins.left() + size.width() + margins.right());
      result = QRect(left + width - margins.right() - size.width(), top + margins.top(), size.width(), inner_height);
      space->setWidth(width - used);
      break;
    }
    case TAlign::alClient:
      result = QRect(left + margins.left(), top + margins.top(), inner_width, inner_height);
      break;
    case TAlign::alNone:
      break;
  }
  return result;
}

TAlignLayout::TAlignLayout(QWidget* parent) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
  // Without a constraint the layout never forces a size or minimum size on its parent.
  setSizeConstraint(QLayout::SetNoConstraint);
}

TAlignLayout::~TAlignLayout() {
  // Deletes the layout items only; a QWidgetItem does not own its widget.
  for (Entry& entry : entries_) delete entry.item;
}

void TAlignLayout::AddWidget(QWidget* widget, TAlign align, QMargins margins) {
  addChildWidget(widget);
  entries_.push_back(Entry{new QWidgetItem(widget), align, margins});
  invalidate();
}

void TAlignLayout::AddAnchored(QWidget* widget, Qt::Edges anchors) {
  addChildWidget(widget);
  const QSize parent = parentWidget() != nullptr ? parentWidget()->size() : QSize();
  const QRect g = widget->geometry();
  // Needs a parent that already has its design size, because the distances are read once.
  // QRect::right() is the last pixel inside, hence the extra 1: a widget at 150 and 40 wide has
  // right() 189, which in a parent 200 wide leaves a distance of 10.
  const QMargins distances(g.left(), g.top(), parent.width() - g.right() - 1, parent.height() - g.bottom() - 1);
  entries_.push_back(Entry{new QWidgetItem(widget), TAlign::alNone, {}, anchors, distances});
  invalidate();
}

// Omitted margins reset the old ones to zero. The entry keeps its place in the list, and its
// anchors too, though these have no effect while the alignment is other than alNone.
void TAlignLayout::SetAlign(QWidget* widget, TAlign align, QMargins margins) {
  for (Entry& entry : entries_) {
    if (entry.item->widget() == widget) {
      entry.align = align;
      entry.margins = margins;
      invalidate();
    }
  }
}

TAlign TAlignLayout::AlignOf(const QWidget* widget) const {
  for (const Entry& entry : entries_) {
    if (entry.item->widget() == widget) return entry.align;
  }
  // An unknown widget gives the same answer as an added one without alignment.
  return TAlign::alNone;
}

QMargins TAlignLayout::MarginsOf(const QWidget* widget) const {
  for (const Entry& entry : entries_) {
    if (entry.item->widget() == widget) return entry.margins;
  }
  return {};
}

void TAlignLayout::addItem(QLayoutItem* item) { entries_.push_back(Entry{item, TAlign::alNone, {}}); }

int TAlignLayout::count() const { return static_cast<int>(entries_.size()); }

QLayoutItem* TAlignLayout::itemAt(int index) const {
  // Qt walks a layout by raising the index until it gets null, so an index past the end must not
  // fail.
  return index >= 0 && index < count() ? entries_[static_cast<size_t>(index)].item : nullptr;
}

// The caller owns the returned item; later entries move down by one index.
QLayoutItem* TAlignLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = entries_[static_cast<size_t>(index)].item;
  entries_.erase(entries_.begin() + index);
  return item;
}

// The designs have fixed sizes: the layout asks for the size the parent already has.
QSize TAlignLayout::sizeHint() const { return parentWidget() != nullptr ? parentWidget()->size() : QSize(); }

// Zero lets the parent shrink below the size of its children.
QSize TAlignLayout::minimumSize() const { return QSize(0, 0); }

void TAlignLayout::setGeometry(const QRect& rect) {
  // Must come first: contentsRect() is derived from the geometry stored here.
  QLayout::setGeometry(rect);
  QRect space = contentsRect();
  for (const Entry& entry : entries_) {
    QWidget* widget = entry.item->widget();
    if (entry.align != TAlign::alNone || entry.anchors == Qt::Edges() || widget == nullptr) continue;
    QRect g = widget->geometry();
    const Qt::Edges a = entry.anchors;
    const QMargins d = entry.distances;
    const int right = rect.width() - d.right();     // one past the anchored right edge
    const int bottom = rect.height() - d.bottom();  // one past the anchored bottom edge
    // Both edges stretch, the far edge alone moves, and the near edge alone needs nothing since
    // the widget already sits there. With a right distance of 10 and a parent grown to 300, right
    // is 290: a widget 40 wide moves to 250, while one also anchored 20 from the left becomes 270
    // wide.
    if ((a & Qt::RightEdge) && (a & Qt::LeftEdge)) {
      g.setWidth(std::max(0, right - d.left()));
    } else if (a & Qt::RightEdge) {
      g.moveLeft(right - g.width());
    }
    if ((a & Qt::BottomEdge) && (a & Qt::TopEdge)) {
      g.setHeight(std::max(0, bottom - d.top()));
    } else if (a & Qt::BottomEdge) {
      g.moveTop(bottom - g.height());
    }
    widget->setGeometry(g);
  }
  // One sweep per alignment, so a top widget added last still spans the full width ahead of the
  // left and right ones.
  for (TAlign pass : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
    for (const Entry& entry : entries_) {
      QWidget* widget = entry.item->widget();
      if (entry.align != pass) continue;
      // isHidden() rather than isVisible(): children of a window not yet shown are not visible,
      // but must still be placed.
      if (widget != nullptr && widget->isHidden()) continue;
      // The current size is the input, so the kept dimension survives repeated layouts and a
      // widget that resized itself is respected.
      const QSize own = widget != nullptr ? widget->size() : entry.item->sizeHint();
      const QRect placed = AlignRect(&space, pass, own, entry.margins);
      if (widget != nullptr) {
        widget->setGeometry(placed);
      } else {
        entry.item->setGeometry(placed);
      }
    }
  }
}

}  // namespace tolvex::controls
