/*
 * Checks the system button by what it paints, how large it is, where it ends up and what a click
 * does to its window. Most tests render the button to an image and compare single pixels, with
 * hover and focus brought about by events sent to the widget. Buttons that act on a window or are
 * moved by it are created as children of a form, while the purely visual tests use a button
 * without a parent.
 */
#include "ui/controls/system_button.h"

#include "ui/controls/control_test_util.h"
#include "ui/controls/focus_cue.h"
#include "ui/controls/style/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace tolvex::controls {
namespace {

using style::RgbToWindows;

TEST(SystemButtonTest, PicturesSwitchOnHoverAndFollowTheSkin) {
  struct Case {
    const char* skin;
    TButtonType type;
    QSize size;
    uint32_t face;
    uint32_t hover_face;
  };
  const Case cases[] = {
      {"", TButtonType::btClose, {45, 26}, 0xFFFFFF, 0xECECEC},
      {"", TButtonType::btMin, {45, 26}, 0xFFFFFF, 0xECECEC},
      {"", TButtonType::btMax, {45, 26}, 0xFFFFFF, 0xEBEBEB},
      {"", TButtonType::btRestore, {45, 26}, 0xFFFFFF, 0xEDEDED},
      {"darknight", TButtonType::btClose, {45, 26}, 0x221F23, 0x343134},
      {"darknight", TButtonType::btMin, {45, 26}, 0xFFFFFF, 0xECECEC},  // no dark variant: the plain one
  };
  for (const Case& c : cases) {
    // The skin is set before the button exists and the pictures are loaded after the type is
    // known, so each case starts from its own picture.
    style::SetThemeSkinName(QString::fromLatin1(c.skin));
    TZqSystemButton b;
    b.SetButtonType(c.type);
    b.LoadImages();
    EXPECT_EQ(b.size(), c.size) << c.skin << int(c.type);
    // Pixel (3, 3) lies near the corner, clear of the close button's cross, so it shows the
    // background fill that changes on hover.
    EXPECT_EQ(test::Opaque(b.Render().pixel(3, 3)), test::Rgb(RgbToWindows(c.face))) << c.skin << int(c.type);
    test::SendEnter(&b);
    EXPECT_EQ(test::Opaque(b.Render().pixel(3, 3)), test::Rgb(RgbToWindows(c.hover_face))) << c.skin << int(c.type);
    test::SendLeave(&b);
    EXPECT_EQ(test::Opaque(b.Render().pixel(3, 3)), test::Rgb(RgbToWindows(c.face))) << c.skin << int(c.type);
  }
  style::SetThemeSkinName(QString());
}

TEST(SystemButtonTest, CrossOfTheCloseButtonIsDarkInsideItsSquare) {
  TZqSystemButton b;
  const QImage face = b.Render();
  EXPECT_LT(qGray(face.pixel(21, 13)), 100);  // centre of the 10 x 10 cross at 17..26, 9..18
  EXPECT_GT(qGray(face.pixel(21, 9)), 200);   // between the arms
}

TEST(SystemButtonTest, KeyboardFocusIsFramedInTheAccentColourAndAHoverIsNot) {
  QWidget form;
  form.resize(300, 200);
  auto* close = new TZqSystemButton(&form);
  auto* other = new QWidget(&form);
  other->setFocusPolicy(Qt::StrongFocus);
  form.show();
  // A widget has the keyboard focus only in the active window, so without this the hasFocus check
  // below could fail.
  QApplication::setActiveWindow(&form);
  // The focus is parked on the other widget first, so that the hover is judged on a button without
  // focus.
  other->setFocus(Qt::TabFocusReason);
  const QRgb accent = test::Rgb(FocusAccentColor());
  const int middle = close->height() / 2;
  test::SendEnter(close);
  EXPECT_NE(test::Opaque(close->Render().pixel(0, middle)), accent) << "a hover is no focus";
  test::SendLeave(close);
  close->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(close->hasFocus());
  const QImage focused = close->Render();
  // One point on the middle of each side, and x = 1 besides, which makes the left side of the
  // frame at least two pixels wide.
  for (const QPoint& edge : {QPoint(0, middle), QPoint(1, middle), QPoint(close->width() - 1, middle),
                             QPoint(close->width() / 2, 0), QPoint(close->width() / 2, close->height() - 1)})
    EXPECT_EQ(test::Opaque(focused.pixel(edge)), accent) << edge.x() << "," << edge.y();
  other->setFocus(Qt::TabFocusReason);
  EXPECT_NE(test::Opaque(close->Render().pixel(0, middle)), accent);
}

TEST(SystemButtonTest, TypeChangeFitsThePictureUnlessStretched) {
  TZqSystemButton b;
  b.SetButtonType(TButtonType::btHelp);
  EXPECT_EQ(b.size(), QSize(14, 12));
  b.SetStretch(true);
  b.SetButtonType(TButtonType::btClose);
  EXPECT_EQ(b.size(), QSize(14, 12));
  // Switching stretch off fits the button to its picture at once, with no further change of type.
  b.SetStretch(false);
  EXPECT_EQ(b.size(), QSize(45, 26));
}

TEST(SystemButtonTest, ModernStyleMarksTheRightColumnOnItsOwnCopy) {
  TZqSystemButton b;
  b.SetButtonStyle(TButtonStyle::bsModern);
  // The button is 45 pixels wide, so x = 44 is its last column. The second button is rendered
  // afterwards: a mark painted into a shared picture would show up there.
  EXPECT_EQ(test::Opaque(b.Render().pixel(44, 5)), test::Rgb(RgbToWindows(0x3A6EA5)));
  TZqSystemButton plain;
  EXPECT_EQ(test::Opaque(plain.Render().pixel(44, 5)), 0xFFFFFFFFu);
}

TEST(SystemButtonTest, CloseButtonBeyondTheRightEdgeIsPulledBack) {
  QWidget form;
  form.resize(300, 200);
  auto* close = new TZqSystemButton(&form);
  // The left edge is at 295 and the right one at 340, which is 40 beyond the form; Loaded brings
  // it to 300 - 45 - 6 = 249. The help button also sticks out, 295 + 14 = 309, but stays where it
  // is.
  close->move(300 + 40 - 45, 8);
  auto* help = new TZqSystemButton(&form);
  help->SetButtonType(TButtonType::btHelp);
  help->move(295, 8);
  close->Loaded();
  help->Loaded();
  EXPECT_EQ(close->pos(), QPoint(300 - 45 - 6, 8));
  EXPECT_EQ(help->pos(), QPoint(295, 8));
}

TEST(SystemButtonTest, ClickSendsTheWindowCommand) {
  QWidget form;
  form.resize(300, 200);
  auto* close = new TZqSystemButton(&form);
  form.show();
  QSignalSpy clicks(close, &TZqSystemButton::clicked);
  QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_FALSE(form.isVisible());

  QWidget other;
  auto* max = new TZqSystemButton(&other);
  max->SetButtonType(TButtonType::btMax);
  other.show();
  max->Click();
  EXPECT_FALSE(other.isMaximized());  // posted, not sent
  QCoreApplication::processEvents();
  EXPECT_TRUE(other.isMaximized() || other.windowState() & Qt::WindowMaximized);
}

}  // namespace
}  // namespace tolvex::controls
