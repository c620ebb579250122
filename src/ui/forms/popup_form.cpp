/*
 * Gives frameless popup windows their shared behaviour: one-time set-up, language texts, a modal
 * loop, and moving or resizing by mouse. The first show runs the set-up, which prepares the
 * controls and then creates the language object that the text methods depend on. A modal run waits
 * in a local event loop until an accepted close ends it. Mouse presses are classified by a hit
 * test and handed to the window system as a move or resize.
 */
#include "ui/forms/popup_form.h"

#include "ui/controls/owner_draw_control.h"
#include "ui/controls/style/product_folder.h"
#include "ui/controls/style/windows_color.h"
#include "ui/forms/foreground_window.h"
#include "ui/forms/popup_hit_test.h"
#include "ui/forms/rebranding.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace tolvex::forms {

TNorvaPopupForm::TNorvaPopupForm(QWidget* owner, bool disable_settings_store)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), disable_settings_store_(disable_settings_store) {}

// The language object was given a pointer to this form, so it is destroyed inside this body, while
// the QWidget base still exists.
TNorvaPopupForm::~TNorvaPopupForm() {
  // The field is cleared first, so anything asking during teardown gets no language.
  std::unique_ptr<lang::TLanguage> language = std::move(lang_);
}

QString TNorvaPopupForm::LangMsg(const QString& message_id) const {
  return lang_ ? lang_->GetMessage(message_id, true, true) : QString();
}

// Zero stands for "not measured yet". Once a height is stored, later changes to the label's height
// are not noticed.
int TNorvaPopupForm::GetCaptionHeight() {
  if (caption_height_ != 0) return caption_height_;
  const QWidget* caption = findChild<QWidget*>(QStringLiteral("labCaption"));
  caption_height_ = caption != nullptr ? caption->height() : 16;
  return caption_height_;
}

// Does nothing until LayoutLoaded has created the language object, and such an early call is not
// repeated later.
void TNorvaPopupForm::LocalizeForm(const QString& form_name, const QString& form_local) {
  if (!lang_) return;
  lang_->Reset(false);
  SetDefaultMessages();
  const QString name = form_name.isEmpty() ? GetLangFormName() : form_name;
  if (!name.isEmpty()) lang_->LocalForm(name, form_local);
}

int TNorvaPopupForm::HitTest(QPoint global_point) {
  return PopupHitTest(global_point, frameGeometry(), GetCaptionHeight(), sizeable_, isMaximized());
}

std::unique_ptr<lang::TLanguage> TNorvaPopupForm::CreateLanguage() {
  auto language = std::make_unique<lang::TLanguage>(this, disable_settings_store_, QString());
  language->SetFolder(style::ProductFolder());
  return language;
}

void TNorvaPopupForm::FormLoaded() { ApplyRebranding(this, {}); }

// Runs from the first show rather than the constructor, because CreateLanguage is virtual and a
// base constructor would not reach a derived override. The flag is set before any work, so a
// nested call returns at once. FormLoaded runs before lang_ is set, so LangMsg still gives empty
// text there.
void TNorvaPopupForm::LayoutLoaded() {
  if (layout_loaded_) return;
  layout_loaded_ = true;
  for (controls::TOwnerDrawControl* control : findChildren<controls::TOwnerDrawControl*>()) control->Loaded();
  FormLoaded();
  first_show_ = true;
  // The content panels sit one pixel inside the window: this colour is the visible frame.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, style::FromWindowsColor(kPopupFrameColor));
  setPalette(palette);
  lang_ = CreateLanguage();
  if (auto* background = findChild<controls::TOwnerDrawControl*>(QStringLiteral("pnlBackground"));
      background != nullptr && background->inherits("tolvex::controls::TPanel")) {
    background->SetColor(kPopupBackgroundColor);
  }
  // The caption is set by property name, so the label's class need not be known here.
  if (QWidget* caption = findChild<QWidget*>(QStringLiteral("labCaption")); caption != nullptr && lang_) {
    caption->setProperty("Caption", lang_->GetProductDisplayName());
  }
}

void TNorvaPopupForm::RunModal() {
  QEventLoop loop;
  modal_loop_ = &loop;
  setWindowModality(Qt::ApplicationModal);
  show();
  // A handler run by show() may already have closed the window. EndModal's quit would then have
  // come before exec and had no effect, and the loop would wait for a close that never comes.
  if (isVisible()) loop.exec();
  modal_loop_ = nullptr;
}

// Without a modal run there is no loop, and the call does nothing.
void TNorvaPopupForm::EndModal() {
  if (modal_loop_) modal_loop_->quit();
}

// Queued, so it runs when control is back in the event loop; with the form as context object, the
// call is dropped if the form is destroyed first.
void TNorvaPopupForm::BringToFrontLater() {
  QMetaObject::invokeMethod(
      this, [this] { ForceForegroundWindow(this, true); }, Qt::QueuedConnection);
}

// A refused close leaves the modal loop running, and so does KeepModalOnClose even when the close
// is accepted.
void TNorvaPopupForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && !KeepModalOnClose()) EndModal();
}

void TNorvaPopupForm::showEvent(QShowEvent* event) {
  LayoutLoaded();
  QWidget::showEvent(event);
}

void TNorvaPopupForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
}

// Returns false without a native window, for other hit codes, or when the platform can't start the
// operation.
bool TNorvaPopupForm::StartWindowDrag(int answer) {
  QWindow* handle = windowHandle();
  if (handle == nullptr) return false;
  switch (answer) {
    case HTCAPTION:
      return handle->startSystemMove();
    case HTRIGHT:
      return handle->startSystemResize(Qt::RightEdge);
    case HTBOTTOM:
      return handle->startSystemResize(Qt::BottomEdge);
    case HTBOTTOMRIGHT:
      return handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
    default:
      return false;
  }
}

// A press on the caption or a sizing edge is consumed even if no drag starts. Presses accepted by
// a child control don't arrive here.
void TNorvaPopupForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int answer = HitTest(event->globalPosition().toPoint());
    if (answer == HTCAPTION || answer == HTRIGHT || answer == HTBOTTOM || answer == HTBOTTOMRIGHT) {
      StartWindowDrag(answer);
      event->accept();
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

}  // namespace tolvex::forms
