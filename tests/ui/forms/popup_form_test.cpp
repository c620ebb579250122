/*
 * Checks a popup window's handling of the mouse, its one-time layout step, its texts and its keys.
 * Hit answers are asked of the window with screen points, while drags are provoked by simulated
 * presses and collected by a test double. The layout and language tests first put a product folder
 * in place, because LayoutLoaded is what gives the window its language object. LocalizeForm may be
 * called after that, and as often as needed. The key test needs an active window, since focus
 * decides where a key goes.
 */
#include "ui/forms/popup_form.h"

#include "form_doubles.h"
#include "lang/lang_files.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"
#include "ui/controls/edit_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/label.h"
#include "ui/controls/panel.h"
#include "ui/controls/style/product_folder.h"
#include "ui/controls/style/theme.h"
#include "ui/controls/title_bar.h"
#include "ui/forms/popup_hit_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace tolvex::forms {
namespace {

using controls::TAlign;
using style::ThemeColor;

// A product folder with an English language file, used as the program's folder.
struct Product {
  // Both variables are fixed while the object lives, so the locale of the computer running the
  // tests does not choose the language file.
  tolvex::test::EnvGuard lc_all{"LC_ALL", ""};
  tolvex::test::EnvGuard lang{"LANG", "en_US.UTF-8"};
  tolvex::test::TempDir dir;
  // The file is written before the folder is announced, so whatever reads the product folder from
  // then on finds en-us.lng complete.
  explicit Product(const QString& lng) {
    QDir().mkpath(dir.File("Languages"));
    tolvex::test::WriteFileBytes(dir.File("Languages/en-us.lng"), tolvex::test::Utf16LE(lng, true));
    style::SetProductFolder(dir.Path());
  }
  // The folder setting is taken back here, before the destruction of dir that follows.
  ~Product() { style::SetProductFolder(QString()); }
};

TEST(PopupFormTest, CaptionBandIs16PixelsWithoutACaptionControlElseItsFirstHeight) {
  TNorvaPopupForm plain;
  EXPECT_EQ(plain.GetCaptionHeight(), 16);
  TNorvaPopupForm form;
  auto* caption = new controls::TZqTitleBar(&form);
  caption->setObjectName("labCaption");
  caption->resize(200, 39);
  form.setGeometry(-800, -600, 400, 300);  // a monitor left of and above the primary one
  EXPECT_EQ(form.GetCaptionHeight(), 39);
  caption->resize(200, 20);
  EXPECT_EQ(form.GetCaptionHeight(), 39);  // kept
  // HitTest takes screen coordinates, so each point is given relative to the frame's corner, which
  // is negative here.
  const QPoint origin = form.frameGeometry().topLeft();
  // Row 30 lies inside the kept band of 39 rows. With the default of 16, or with the later height
  // of 20, the answer would be HTCLIENT.
  EXPECT_EQ(form.HitTest(origin + QPoint(100, 30)), HTCAPTION);
  EXPECT_EQ(form.HitTest(origin + QPoint(100, 1)), HTCLIENT);
  EXPECT_EQ(form.HitTest(origin + QPoint(399, 299)), HTCLIENT);  // not sizeable
  form.SetSizeable(true);
  // The same point is the last pixel of the 400 by 300 window, and it turns into a resize corner
  // once the window is sizeable.
  EXPECT_EQ(form.HitTest(origin + QPoint(399, 299)), HTBOTTOMRIGHT);
}

// There is no labCaption, so the band is 16 rows high. Presses on body are given in its own
// coordinates, and body sits at (1, 40): its (200, 258) is row 298 of the window, one of the two
// bottom rows, and its (395, 255) is (396, 295), inside the 10 by 10 corner. Its (200, 100) is far
// from any border and starts nothing.
TEST(PopupFormTest, PressOnTheCaptionOrABorderStartsTheMatchingDrag) {
  test::TDragRecorder form;
  form.resize(400, 300);
  form.SetSizeable(true);
  auto* body = new controls::TPanel(&form);  // a child that does not use presses
  body->setGeometry(1, 40, 398, 259);
  form.show();
  struct Case {
    QWidget* target;
    QPoint at;  // in the target's coordinates
    QList<int> drags;
  };
  const Case cases[] = {
      {&form, {200, 10}, {HTCAPTION}},     {&form, {200, 1}, {}},  // the outermost row stays client
      {&form, {398, 20}, {HTRIGHT}},       {body, {200, 258}, {HTBOTTOM}},
      {body, {395, 255}, {HTBOTTOMRIGHT}}, {body, {200, 100}, {}},
  };
  for (const Case& c : cases) {
    form.drags.clear();
    QTest::mousePress(c.target, Qt::LeftButton, {}, c.at);
    // The button is released after each press so that the next case starts with no button down.
    QTest::mouseRelease(c.target, Qt::LeftButton, {}, c.at);
    EXPECT_EQ(form.drags, c.drags) << c.at.x() << "," << c.at.y();
  }
  form.showMaximized();
  form.drags.clear();
  // In the normal state the last column starts an HTRIGHT drag; a maximised window must start none
  // there.
  QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(form.width() - 1, 100));
  EXPECT_TRUE(form.drags.isEmpty());
}

// LayoutLoaded is called by hand and the window is then shown twice, yet the count stays at 1.
// Both panels pass through the rebranding, but the one named pnlBackground ends with the popup's
// own background colour while its child keeps ThemeColor(5).
TEST(PopupFormTest, LayoutLoadedRunsOnceAndSetsFrameBackgroundAndCaption) {
  Product product("[General]\r\n");
  test::TTestPopup form;
  auto* caption = new controls::TZqTitleBar(&form);
  caption->setObjectName("labCaption");
  auto* background = new controls::TPanel(&form);
  background->setObjectName("pnlBackground");
  auto* inner = new controls::TPanel(background);
  inner->SetColor(style::RgbToWindows(0x123456));
  EXPECT_EQ(form.LangMsg("msgBuiltIn"), "");  // no language object yet
  form.LayoutLoaded();
  form.show();
  form.hide();
  form.show();
  EXPECT_EQ(form.loaded, 1);
  EXPECT_EQ(form.palette().color(QPalette::Window), style::FromWindowsColor(kPopupFrameColor));
  EXPECT_EQ(background->Color(), kPopupBackgroundColor);  // after the rebranding
  EXPECT_EQ(inner->Color(), ThemeColor(5));
  EXPECT_EQ(caption->Caption(), form.Lang()->GetProductDisplayName());
}

// Three steps in a fixed order: the table is emptied, the defaults are installed, then the file's
// section is laid over them. So msgBoth, which both sources hold, ends as the file's text, and
// msgBuiltIn, which the file lacks, keeps the default. With the last two steps swapped, the
// default would win.
TEST(PopupFormTest, LocalizeFormInstallsDefaultsBeforeTheLanguageFile) {
  Product product(
      "[frmTest]\r\nmsgBoth=from the file\r\nbtnSend=Send it\r\n"
      "[frmOther]\r\nmsgBoth=other section\r\n");
  test::TTestPopup form;
  auto* send = new controls::TZqButton(&form);
  send->setObjectName("btnSend");
  send->SetCaption("Send now");
  form.LayoutLoaded();
  form.Lang()->SetMessage("msgStale", "left from before");
  form.LocalizeForm("frmTest", "");
  EXPECT_EQ(form.steps, QStringList{"defaults"});
  EXPECT_EQ(form.LangMsg("msgBoth"), "from the file");
  EXPECT_EQ(form.LangMsg("msgBuiltIn"), "built-in");
  EXPECT_EQ(form.Lang()->GetMessage("msgStale", false), "");  // the reset emptied the table
  // The file's key is the object name of the button, which is how its caption is found.
  EXPECT_EQ(send->Caption(), "Send it");

  // Without a section: the window's own name when it has one, else only reset and defaults.
  form.LocalizeForm("", "");
  // The text from the earlier frmTest section is gone because this call reset the table again.
  EXPECT_EQ(form.LangMsg("msgBoth"), "built-in both");
  form.lang_form_name = "frmOther";
  form.LocalizeForm("", "");
  EXPECT_EQ(form.LangMsg("msgBoth"), "other section");
  // One defaults step for each of the three LocalizeForm calls.
  EXPECT_EQ(form.steps.size(), 3);
}

// The report dialog's keys: Enter presses the default (or focused) button, Escape the
// cancel button, Tab follows the layout's tab order.
TEST(PopupFormTest, EnterEscapeAndTabWorkThroughRealKeyEvents) {
  TNorvaPopupForm form;
  form.resize(400, 200);
  auto* panel = new controls::TPanel(&form);
  panel->setGeometry(1, 1, 398, 198);
  auto* email = new controls::TNorvaEdit(panel);
  auto* send = new controls::TZqButton(panel);
  auto* cancel = new controls::TZqButton(panel);
  panel->AddAligned(email, TAlign::alTop, QMargins(10, 10, 10, 0));
  panel->AddAligned(cancel, TAlign::alRight, QMargins(0, 10, 10, 10));
  panel->AddAligned(send, TAlign::alRight, QMargins(0, 10, 10, 10));
  send->SetCaption("Send now");
  send->SetDefault(true);
  cancel->SetCaption("Cancel");
  cancel->SetCancel(true);
  // Each call ties one pair, so the second has to begin with the widget that ended the first to
  // form a single chain.
  QWidget::setTabOrder(email, send);
  QWidget::setTabOrder(send, cancel);
  QSignalSpy sends(send, &controls::TZqButton::clicked);
  QSignalSpy cancels(cancel, &controls::TZqButton::clicked);
  form.show();
  form.activateWindow();
  // Widgets report focus only in an active window, so the checks below would mean nothing without
  // this; hence the ASSERT.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 2000));

  email->EditControl()->setFocus();
  // The focus is in the edit box, which is no button, so Return goes to the default one.
  QTest::keyClick(email->EditControl(), Qt::Key_Return);
  EXPECT_EQ(sends.count(), 1);
  QTest::keyClick(email->EditControl(), Qt::Key_Escape);  // the edit box keeps Escape
  EXPECT_EQ(cancels.count(), 0);

  QTest::keyClick(email->EditControl(), Qt::Key_Tab);
  EXPECT_TRUE(send->hasFocus());
  QTest::keyClick(send, Qt::Key_Tab);
  EXPECT_TRUE(cancel->hasFocus());
  QTest::keyClick(cancel, Qt::Key_Return);  // the focused button is the one Enter presses
  EXPECT_EQ(cancels.count(), 1);
  EXPECT_EQ(sends.count(), 1);
  QTest::keyClick(cancel, Qt::Key_Tab);  // the chain wraps to the edit box
  EXPECT_TRUE(email->EditControl()->hasFocus());
  send->setFocus();
  // Escape needs no focus on the cancel button: pressed on send, it raises the count from 1 to 2.
  // The two attempts after it must leave the count at 2.
  QTest::keyClick(send, Qt::Key_Escape);
  EXPECT_EQ(cancels.count(), 2);
  QTest::keyClick(send, Qt::Key_Escape, Qt::ShiftModifier);  // not with modifiers held
  EXPECT_EQ(cancels.count(), 2);
  cancel->setEnabled(false);
  QTest::keyClick(send, Qt::Key_Escape);  // a disabled cancel button cannot be pressed
  EXPECT_EQ(cancels.count(), 2);
}

}  // namespace
}  // namespace tolvex::forms
