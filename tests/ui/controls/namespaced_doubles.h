// A link label and an info tip as a control folder would declare them: in the namespace,
// so their Qt class names are "tolvex::controls::TLinkLabel" and "...::TKvInfoTip".
#pragma once

#include "ui/controls/label.h"

#include <QWidget>

namespace tolvex::controls {

class TLinkLabel : public TLabel {
  Q_OBJECT
 public:
  using TLabel::TLabel;
};

class TKvInfoTip : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
 public:
  using QWidget::QWidget;
  QString Hint() const { return hint_; }
  void SetHint(const QString& hint) { hint_ = hint; }

 private:
  QString hint_;
};

}  // namespace tolvex::controls
