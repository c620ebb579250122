// TNorvaPopupForm: the base of the program's borderless windows. It gives each window its
// own language object and localisation sequence (built-in texts first, then the window's
// section of the language file), the standard look (dark one-pixel frame, blue background
// panel, the product's name in the caption), recolouring with the theme palette once the
// window's components exist, and moving by the caption band / resizing by the right and
// bottom edges.
//
// How the window system's parts map: the window is a frameless top-level QWidget; the
// non-client hit test is PopupHitTest of the screen point; a left press where it answers
// caption or border starts QWindow::startSystemMove() / startSystemResize() with the
// matching edges (presses no child used reach the window). The "layout loaded" step is
// LayoutLoaded(): a subclass calls it at the end of its constructor, once its components
// exist; a window shown without it runs it then. It runs once.
//
// The one modal path of the windows is RunModal: the window is shown application-modal
// and a local event loop runs until the window closes. BringToFrontLater is the one way
// a window asks to come to the foreground once it is on the screen (a queued call).
#pragma once

#include "lang/language.h"
#include "ui/forms/design_colors.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QEventLoop;

namespace tolvex::forms {

class TNorvaPopupForm : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ windowTitle WRITE setWindowTitle)

 public:
  // `disable_settings_store` is handed to the language object (settings-store access off).
  explicit TNorvaPopupForm(QWidget* owner = nullptr, bool disable_settings_store = false);
  ~TNorvaPopupForm() override;

  // The window's language object; null before LayoutLoaded() and after destruction began.
  lang::TLanguage* Lang() const { return lang_.get(); }
  bool FirstShow() const { return first_show_; }
  void SetFirstShow(bool value) { first_show_ = value; }
  bool Sizeable() const { return sizeable_; }
  void SetSizeable(bool value) { sizeable_ = value; }

  // The message with the language file tried and markup processed; empty without a
  // language object.
  QString LangMsg(const QString& message_id) const;
  // The child of that name when it is a T (or derived from it), else null.
  template <typename T>
  T* FindComponent(const QString& name) const {
    return findChild<T*>(name);
  }

  // The drag band's height: the height of "labCaption" at the first call, else 16; kept.
  virtual int GetCaptionHeight();
  // Resets the language object, installs the built-in texts, then localises from the
  // section (GetLangFormName when empty; nothing more when that is empty too).
  virtual void LocalizeForm(const QString& form_name, const QString& form_local);
  // The hit-test answer for a screen point (see popup_hit_test.h).
  int HitTest(QPoint global_point);

  // Runs the "layout loaded" steps once: every control's Loaded(), FormLoaded() (the
  // rebranding), then the frame colour, the language object, the background panel colour
  // and the caption. Later calls do nothing.
  void LayoutLoaded();
  bool IsLayoutLoaded() const { return layout_loaded_; }

  // Shows the window application-modal and returns once it has closed (at once when
  // it closed while being shown).
  void RunModal();
  // True while RunModal's loop runs.
  bool InModalLoop() const { return !modal_loop_.isNull(); }

 protected:
  // Installs the window's built-in texts in Lang(); the base installs nothing.
  virtual bool SetDefaultMessages() { return true; }
  virtual QString GetLangFormName() const { return QString(); }
  virtual std::unique_ptr<lang::TLanguage> CreateLanguage();
  // The window's part of the layout-loaded step; the base recolours every control.
  virtual void FormLoaded();

  // Hands a press on the caption band or a border to the window system: a move for
  // HTCAPTION, a resize with the matching edges for the border answers. False when the
  // answer is none of these or the window system refused.
  virtual bool StartWindowDrag(int answer);

  // Brings the window to the foreground once the event loop runs again.
  void BringToFrontLater();
  // Ends RunModal's loop; a subclass that keeps its window open while it waits for
  // something calls it itself.
  void EndModal();

  void showEvent(QShowEvent* event) override;
  // Ends the modal loop unless KeepModalOnClose says otherwise.
  void closeEvent(QCloseEvent* event) override;
  // Whether a close should leave RunModal's loop running (the subclass ends it later).
  virtual bool KeepModalOnClose() const { return false; }
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int caption_height_ = 0;
  bool disable_settings_store_;
  bool sizeable_ = false;
  bool first_show_ = true;
  bool layout_loaded_ = false;
  std::unique_ptr<lang::TLanguage> lang_;
  QPointer<QEventLoop> modal_loop_;
};

}  // namespace tolvex::forms
