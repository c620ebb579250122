// Test doubles of the window tests: a control that counts colour assignments and a popup
// window that records its localisation steps.
#pragma once

#include "ui/forms/popup_form.h"

#include <QStringList>
#include <QWidget>

namespace tolvex::forms::test {

class TCountingControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
 public:
  using QWidget::QWidget;
  int Color() const { return color_; }
  void SetColor(int c) {
    color_ = c;
    ++sets;
  }
  int FontColor() const { return font_color_; }
  void SetFontColor(int c) {
    font_color_ = c;
    ++sets;
  }
  int sets = 0;

 private:
  int color_ = 0;
  int font_color_ = 0;
};

// A combo box as the control folder names it, with the list colour properties.
class TZqCombobox : public TCountingControl {
  Q_OBJECT
  Q_PROPERTY(int ListColor READ ListColor WRITE SetListColor)
 public:
  using TCountingControl::TCountingControl;
  int ListColor() const { return list_color_; }
  void SetListColor(int c) { list_color_ = c; }

 private:
  int list_color_ = 0;
};

class TTestPopup : public TNorvaPopupForm {
  Q_OBJECT
 public:
  using TNorvaPopupForm::TNorvaPopupForm;
  QStringList steps;
  QString lang_form_name;
  int loaded = 0;

 protected:
  bool SetDefaultMessages() override {
    steps << "defaults";
    Lang()->SetMessage("msgBuiltIn", "built-in");
    Lang()->SetMessage("msgBoth", "built-in both");
    return true;
  }
  QString GetLangFormName() const override { return lang_form_name; }
  void FormLoaded() override {
    ++loaded;
    TNorvaPopupForm::FormLoaded();
  }
};

// A window that records the drags it would hand to the window system.
class TDragRecorder : public TNorvaPopupForm {
  Q_OBJECT
 public:
  using TNorvaPopupForm::TNorvaPopupForm;
  QList<int> drags;

 protected:
  bool StartWindowDrag(int answer) override {
    drags << answer;
    return true;
  }
};

}  // namespace tolvex::forms::test
