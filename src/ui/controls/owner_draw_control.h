// The base of the owner-drawn controls: Windows colour values as Qt properties, a paint
// step that composes the whole face in a back-buffer image before it reaches the screen
// (kept at the screen's device pixel ratio, so text and pictures are drawn as sharp as
// the screen is, and reused from paint to paint),
// the window messages of the designs as overridable Qt event steps, and what the control
// tells accessibility tools.
//
// How the window messages map: mouse enter / leave -> MouseEnter / MouseLeave (enter and
// leave events), enabled and font changes -> EnabledChanged / FontChanged (change
// events), an invalidation -> Invalidate() (a posted, coalesced update()).
#pragma once

#include "ui/controls/style/windows_color.h"

#include <QAccessible>
#include <QImage>
#include <QWidget>

#include <functional>

namespace tolvex::controls {

// The veto asked before an edit or a toggle: leave `change_allowed` true to let it happen.
using TOnChangingEvent = std::function<void(QObject* sender, bool& change_allowed)>;

class TOwnerDrawControl : public QWidget {
  Q_OBJECT
  // Colours as stored (0x00BBGGRR, negative values name system colours).
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)

 public:
  explicit TOwnerDrawControl(QWidget* parent = nullptr);

  // The colours as the design or skin stores them; the control holds them as QColor,
  // converted once when they are set (ColorValue, FontColorValue), and paints with those.
  style::TColor Color() const { return color_.Stored(); }
  virtual void SetColor(style::TColor color);
  const QColor& ColorValue() const { return color_.Color(); }
  // The font's colour (the designs keep it with the font).
  style::TColor FontColor() const { return font_color_.Stored(); }
  virtual void SetFontColor(style::TColor color);
  const QColor& FontColorValue() const { return font_color_.Color(); }

  // Schedules a repaint (posted; several requests give one paint).
  void Invalidate() { update(); }

  // The face as the paint step composes it (for the tools and the pixel tests), at the
  // control's device pixel ratio, or at `ratio`.
  QImage Render();
  QImage Render(qreal ratio);

  // What accessibility tools are told: the role, the name (the caption) and the states.
  virtual QAccessible::Role AccessibleRole() const { return QAccessible::Client; }
  virtual QString AccessibleName() const { return accessibleName(); }
  virtual void AccessibleState(QAccessible::State* state) const { (void)state; }
  // The default action ("press" / "toggle"); false when the control has none.
  virtual bool AccessiblePress() { return false; }

  // Enter or Escape that no focused control used, offered by the window (dialog_keys.h);
  // true when this control used it.
  virtual bool DialogKey(int key, Qt::KeyboardModifiers modifiers) {
    (void)key;
    (void)modifiers;
    return false;
  }
  // The step that runs once the window's components exist ("layout loaded").
  virtual void Loaded() {}

 protected:
  // Paints the whole face into `buffer` (the control's size at its device pixel ratio,
  // ARGB32 premultiplied, initially transparent). Paint with QPainter in logical
  // coordinates; pixel by pixel only through the helpers of style/painting.h.
  virtual void PaintBuffer(QImage* buffer) = 0;
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  virtual void EnabledChanged() { Invalidate(); }
  virtual void FontChanged() { Invalidate(); }
  // Tells accessibility tools that the name or a state changed.
  void NotifyAccessibleChange(QAccessible::Event event = QAccessible::NameChanged);

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  style::TStoredColor color_;
  style::TStoredColor font_color_;
  QImage buffer_;  // the back buffer, reused while size and ratio stay
};

// Installs the accessibility factory of the owner-drawn controls (done once, by the
// first control created).
void InstallControlAccessibility();

}  // namespace tolvex::controls
