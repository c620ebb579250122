// TZqSystemButton: the small picture button of a window's top-right corner (close,
// minimize, maximize, restore, help, like, menu). It shows its normal or its hover
// picture and on click sends the matching command to its window.
//
// It is in the tab order but a mouse click does not take the keyboard focus, so the
// control that had the focus keeps it (the window's Enter still goes where it went).
#pragma once

#include "ui/controls/owner_draw_control.h"

#include <QImage>

namespace tolvex::controls {

enum class TButtonType { btMin, btMax, btRestore, btClose, btHelp, btLike, btMenu };
enum class TButtonStyle { bsOld, bsModern };

class TZqSystemButton : public TOwnerDrawControl {
  Q_OBJECT
  Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)

 public:
  explicit TZqSystemButton(QWidget* parent = nullptr);

  TButtonType ButtonType() const { return button_type_; }
  void SetButtonType(TButtonType type);
  TButtonStyle ButtonStyle() const { return button_style_; }
  void SetButtonStyle(TButtonStyle style);
  bool Stretch() const { return stretch_; }
  // Switching it off fits the button to its normal picture again.
  void SetStretch(bool stretch);

  // The pictures for the current type, style and skin; a missing picture stays empty and
  // draws nothing (the button then keeps its size).
  void LoadImages();
  const QImage& NormalImage() const { return img_normal_; }
  const QImage& HoverImage() const { return img_up_; }
  bool IsMouse() const { return is_mouse_; }

  // clicked(), then the window command of the type: minimize, maximize (posted), restore,
  // close (the window's close handling runs); help, like and menu only emit clicked().
  void Click();

  // Reloads the pictures, takes the palette's white, and pulls a close button placed
  // beyond its parent's right edge back to 6 pixels inside it.
  void Loaded() override;
  QAccessible::Role AccessibleRole() const override { return QAccessible::Button; }
  QString AccessibleName() const override;
  void AccessibleState(QAccessible::State* state) const override { state->hotTracked = is_mouse_; }
  bool AccessiblePress() override;

 signals:
  void clicked();

 protected:
  void PaintBuffer(QImage* buffer) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void LoadButtonImage(QImage* image, const QString& name) const;
  void FitToImage();

  QImage img_up_;
  QImage img_normal_;
  bool is_mouse_ = false;
  bool is_pressed_ = false;
  TButtonStyle button_style_ = TButtonStyle::bsOld;
  TButtonType button_type_ = TButtonType::btClose;
  bool stretch_ = false;
};

// The picture name part of a type ("MIN", "MAX", "RESTORE", "CLOSE", "HELP", "LIKE", "MENU").
QString ButtonTypeName(TButtonType type);

}  // namespace tolvex::controls
