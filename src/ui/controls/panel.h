// TPanel: the container of the windows' designs: a plain face in its colour whose children
// keep to its edges with their margins (the one align helper, TAlignLayout). With AutoSize
// its height follows the children aligned to its top and bottom.
#pragma once

#include "ui/controls/align_layout.h"
#include "ui/controls/owner_draw_control.h"

namespace tolvex::controls {

class TPanel : public TOwnerDrawControl {
  Q_OBJECT
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)

 public:
  explicit TPanel(QWidget* parent = nullptr);

  // The layout that places the aligned children; its contents margins are the padding.
  TAlignLayout* AlignLayout() const { return layout_; }
  // Reparents `child` to the panel and aligns it (alNone: placed by its own geometry).
  void AddAligned(QWidget* child, TAlign align, QMargins margins = {});
  // Reparents `child` (placed by its geometry) and keeps it at its distance to `anchors`.
  void AddAnchored(QWidget* child, Qt::Edges anchors) { layout_->AddAnchored(child, anchors); }

  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool value);
  // The height the top- and bottom-aligned visible children need, with margins and padding.
  int NeededHeight() const;

  void Loaded() override;
  QAccessible::Role AccessibleRole() const override { return QAccessible::Pane; }

 protected:
  void PaintBuffer(QImage* buffer) override;
  bool event(QEvent* event) override;

 private:
  void FitHeight();

  TAlignLayout* layout_;
  bool auto_size_ = false;
  bool fitting_ = false;
};

}  // namespace tolvex::controls
