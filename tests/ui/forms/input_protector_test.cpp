// The input protection of a window: keys and clicks that would press its buttons are held
// for the protection time after every activation, and for as long as the input goes on
// without a pause; typing into edit boxes is never held.
#include "ui/forms/input_protector.h"

#include "ui/controls/flat_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace tolvex::forms {
namespace {

constexpr int kTestProtectionMs = 300;

// A window with an e-mail box, a description box and a default "Send now" button.
class ProtectedWindow : public testing::Test {
 protected:
  void SetUp() override {
    SetInputProtectionTime(kTestProtectionMs);
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    email_ = new QLineEdit;
    description_ = new QPlainTextEdit;
    send_ = new controls::TZqButton;
    send_->SetCaption(QStringLiteral("Send now"));
    send_->SetDefault(true);
    send_->setFixedSize(100, 34);
    layout->addWidget(email_);
    layout->addWidget(description_);
    layout->addWidget(send_);
    protector_ = ProtectInput(window_.get());
    QObject::connect(send_, &controls::TZqButton::clicked, [this] { ++sent_; });
    window_->show();
    Activate();
  }
  void TearDown() override { SetInputProtectionTime(kInputProtectionMs); }

  void Activate() {
    QApplication::setActiveWindow(window_.get());
    QApplication::processEvents();
    send_->setFocus();
  }
  void Pause() { QTest::qWait(kTestProtectionMs + 150); }

  std::unique_ptr<QWidget> window_;
  QLineEdit* email_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  controls::TZqButton* send_ = nullptr;
  TInputProtector* protector_ = nullptr;
  int sent_ = 0;
};

TEST_F(ProtectedWindow, KeysAndClicksRightAfterActivationPressNothingAndADeliberateOneDoes) {
  ASSERT_TRUE(protector_->Protecting());
  QTest::keyClick(send_, Qt::Key_Space);
  QTest::keyClick(send_, Qt::Key_Return);
  QTest::mouseClick(send_, Qt::LeftButton);
  // Return in the e-mail box goes to the default button: held as well.
  email_->setFocus();
  QTest::keyClick(email_, Qt::Key_Return);
  EXPECT_EQ(sent_, 0);
  EXPECT_EQ(protector_->HeldCount(), 4);

  Pause();
  EXPECT_FALSE(protector_->Protecting());
  send_->setFocus();
  QTest::keyClick(send_, Qt::Key_Space);
  EXPECT_EQ(sent_, 1);
  // Once the protection has ended, input goes on without being held.
  QTest::mouseClick(send_, Qt::LeftButton);
  EXPECT_EQ(sent_, 2);
  EXPECT_EQ(protector_->HeldCount(), 4);
}

TEST_F(ProtectedWindow, TypingThatGoesOnStaysHeldUntilThePersonPauses) {
  // Typing that began in another window runs on well past the protection time.
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(send_, i % 4 == 3 ? Qt::Key_Space : Qt::Key_A);
    QTest::qWait(kTestProtectionMs / 4);
  }
  QTest::keyClick(send_, Qt::Key_Return);
  EXPECT_EQ(sent_, 0);
  Pause();
  QTest::keyClick(send_, Qt::Key_Return);
  EXPECT_EQ(sent_, 1);
}

TEST_F(ProtectedWindow, TypingIntoTheTextBoxesIsNeverHeld) {
  email_->setFocus();
  QTest::keyClicks(email_, QStringLiteral("a b@example.org"));
  description_->setFocus();
  QTest::keyClicks(description_, QStringLiteral("one two"));
  QTest::keyClick(description_, Qt::Key_Return);
  QTest::keyClicks(description_, QStringLiteral("three"));
  EXPECT_EQ(email_->text(), QStringLiteral("a b@example.org"));
  EXPECT_EQ(description_->toPlainText(), QStringLiteral("one two\nthree"));
  EXPECT_EQ(sent_, 0);
}

TEST_F(ProtectedWindow, ComingBackToTheWindowStartsTheProtectionAgain) {
  Pause();
  QWidget other;
  other.show();
  const auto leave = [&] {
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
  };
  leave();
  EXPECT_TRUE(protector_->Protecting()) << "an inactive window takes no clicks";
  QTest::mouseClick(send_, Qt::LeftButton);
  Activate();
  QTest::keyClick(send_, Qt::Key_Space);
  EXPECT_EQ(sent_, 0);
  Pause();
  QTest::keyClick(send_, Qt::Key_Space);
  EXPECT_EQ(sent_, 1);

  // Where a click does not activate the window, it starts the count itself.
  leave();
  QTest::mouseClick(send_, Qt::LeftButton);
  EXPECT_EQ(sent_, 1);
  Pause();
  QTest::mouseClick(send_, Qt::LeftButton);
  EXPECT_EQ(sent_, 2);
}

}  // namespace
}  // namespace tolvex::forms
