// The one align helper of the windows: each child keeps to an edge of its parent (or fills
// what is left) with its own margins, the way the 96 dpi designs place their panels.
#pragma once

#include <QLayout>
#include <QMargins>

#include <vector>

namespace tolvex::controls {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Lays out its widgets in the parent's contents rectangle (the parent's padding is the
// layout's contents margins, default 0): first every alTop widget in the order added,
// then alBottom, alLeft, alRight, and alClient last. A top or bottom widget keeps its
// own height and spans the remaining width; a left or right widget keeps its width and
// spans the remaining height; a client widget takes what is left. Margins are kept around
// each widget and taken from the remaining space with it. Hidden widgets take no space.
// alNone widgets are not placed unless anchored (AddAnchored). When the
// remaining space is used up, later widgets get an empty width or height, never negative.
// A widget that resizes itself calls updateGeometry() (or the owner calls invalidate())
// to have the others follow.
class TAlignLayout : public QLayout {
  Q_OBJECT

 public:
  explicit TAlignLayout(QWidget* parent = nullptr);
  ~TAlignLayout() override;

  // Adds the widget (reparented to the layout's widget) with its alignment and margins.
  void AddWidget(QWidget* widget, TAlign align, QMargins margins = {});
  // Adds a widget that keeps its own geometry but holds its distance to the anchored
  // edges of the parent as the parent resizes (Qt::RightEdge alone moves it with the right
  // edge; Qt::LeftEdge | Qt::RightEdge stretches it; the same for top and bottom). The
  // distances are those of its geometry against the parent's size when added.
  void AddAnchored(QWidget* widget, Qt::Edges anchors);
  // Changes the alignment or margins of a widget already added; unknown widgets are ignored.
  void SetAlign(QWidget* widget, TAlign align, QMargins margins = {});
  TAlign AlignOf(const QWidget* widget) const;
  QMargins MarginsOf(const QWidget* widget) const;

  void addItem(QLayoutItem* item) override;  // added items align alNone
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  struct Entry {
    QLayoutItem* item;
    TAlign align;
    QMargins margins;
    Qt::Edges anchors = {};
    QMargins distances = {};  // to the parent's edges, for anchored widgets
  };
  std::vector<Entry> entries_;
};

// The geometry an alignment gives a widget of `size` inside `space`, with `space` then
// reduced by what the widget took (the pure step of the layout, for tests and the tools).
QRect AlignRect(QRect* space, TAlign align, QSize size, QMargins margins);

}  // namespace tolvex::controls
