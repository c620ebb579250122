// TImage: a picture of the window's design (a PNG with alpha), drawn at the control's
// top-left or stretched to it; with AutoSize the control takes the picture's size.
#pragma once

#include "ui/controls/owner_draw_control.h"

namespace tolvex::controls {

class TImage : public TOwnerDrawControl {
  Q_OBJECT
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)

 public:
  explicit TImage(QWidget* parent = nullptr);

  const QImage& Picture() const { return picture_; }
  // A null image shows nothing.
  void SetPicture(const QImage& picture);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  QAccessible::Role AccessibleRole() const override { return QAccessible::Graphic; }

 protected:
  void PaintBuffer(QImage* buffer) override;

 private:
  void Fit();

  QImage picture_;
  bool auto_size_ = false;
  bool stretch_ = false;
};

}  // namespace tolvex::controls
