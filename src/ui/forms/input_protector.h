// TInputProtector: keeps a window's buttons from acting on input that was meant for
// another window. A person typing elsewhere when the window appears (it takes the focus
// with its default button focused) must not press "Send now" with a space or Return, nor
// close a result box before reading it.
//
// For a protection time after the window becomes active (again after every re-activation)
// the keys that press buttons (Return, Enter, Space, Escape) and mouse clicks are held
// (dropped) unless they go to an editable text: typing into the e-mail and description
// boxes goes on as usual. Every key or click that arrives while the protection runs
// extends it, so a stream of typing that began in another window stays held until the
// person pauses. While the window is not active, clicks on it are held too; the first one
// starts the count as an activation does (for window systems that do not activate on a click).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tolvex::forms {

// The protection time: longer than a double click, short enough not to be noticed.
inline constexpr int kInputProtectionMs = 700;

// The protection time of the protectors created from now on (tests of other behaviour set
// 0: nothing is held). Main thread.
void SetInputProtectionTime(int milliseconds);
int InputProtectionTime();

class TInputProtector : public QObject {
  Q_OBJECT

 public:
  // Protects `window` (a top-level widget; it owns the protector).
  explicit TInputProtector(QWidget* window);
  ~TInputProtector() override;

  // Whether a button-pressing key or a click reaching the window now would be held.
  bool Protecting() const;
  // How many key presses and clicks were held so far.
  int HeldCount() const { return held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Guard(QWidget* receiver, QEvent* event);

  QPointer<QWidget> window_;
  int protection_ms_;
  QElapsedTimer clock_;
  qint64 protected_until_ = 0;
  int held_ = 0;
};

// Installs a protector on `window` once (later calls do nothing); returns it.
TInputProtector* ProtectInput(QWidget* window);

}  // namespace tolvex::forms
