// TLabel: the static text of the windows: a caption drawn with the shared text helper in
// the font colour on the label colour (or on the parent when transparent), aligned
// horizontally and vertically, optionally wrapped, optionally sized to its text.
#pragma once

#include "ui/controls/owner_draw_control.h"

namespace tolvex::controls {

enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TOwnerDrawControl {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

 public:
  explicit TLabel(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // On: the label takes the size of its text (the width stays when it wraps).
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool value);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
  void SetAlignment(Qt::Alignment alignment);
  void SetLayout(TTextLayout layout);
  // "&x" underlines x unless switched off (then "&" shows as it is).
  void SetShowAccelChar(bool value);

  void AdjustBounds();
  void Loaded() override { AdjustBounds(); }
  QAccessible::Role AccessibleRole() const override { return QAccessible::StaticText; }
  QString AccessibleName() const override;

 protected:
  void PaintBuffer(QImage* buffer) override;
  void FontChanged() override;

 private:
  unsigned TextFlags() const;

  QString caption_;
  bool auto_size_ = true;
  bool word_wrap_ = false;
  bool transparent_ = false;
  bool show_accel_char_ = true;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  TTextLayout layout_ = TTextLayout::tlTop;
};

}  // namespace tolvex::controls
