/*
 * Checks two things the owner-drawn controls have in common: what they tell accessibility tools,
 * and how they compose their face at different device pixel ratios. The first part queries Qt's
 * accessible interfaces and runs their actions; the second renders into images and compares sizes
 * and single pixels. No window is shown for either.
 */
#include "ui/controls/owner_draw_control.h"

#include "ui/controls/check_box.h"
#include "ui/controls/edit_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/label.h"
#include "ui/controls/shape.h"
#include "ui/controls/system_button.h"
#include "ui/controls/title_bar.h"

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QSignalSpy>

namespace tolvex::controls {
namespace {

TEST(OwnerDrawControlTest, ControlsTellAccessibilityToolsRoleNameAndState) {
  QWidget form;
  auto* send = new TZqButton(&form);
  // The ampersand marks the keyboard shortcut and must not appear in the reported name.
  send->SetCaption("&Send now");
  send->SetDefault(true);
  auto* again = new TKvCheckbox(&form);
  again->SetCaption("Do not show this again");
  again->SetChecked(true);
  auto* title = new TZqTitleBar(&form);
  title->SetCaption("Application error");
  // No caption is set, yet a tool needs a name for the button; Close comes from the control
  // itself.
  auto* close = new TZqSystemButton(&form);
  auto* label = new TLabel(&form);
  label->SetCaption("Your email");
  auto* email = new TNorvaEdit(&form);
  // The placeholder is reported as the description of the inner edit, the widget that takes the
  // focus.
  email->SetInlineText("name@example.org");

  struct Case {
    QWidget* widget;
    QAccessible::Role role;
    QString name;
  };
  const Case cases[] = {
      {send, QAccessible::Button, "Send now"},
      {again, QAccessible::CheckBox, "Do not show this again"},
      {title, QAccessible::TitleBar, "Application error"},
      {close, QAccessible::Button, "Close"},
      {label, QAccessible::StaticText, "Your email"},
  };
  for (const Case& c : cases) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.widget);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), c.role) << c.name.toStdString();
    EXPECT_EQ(a->text(QAccessible::Name), c.name);
  }
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(send)->state().defaultButton);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(again)->state().checked);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(again)->state().checkable);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(email->EditControl())->text(QAccessible::Description),
            "name@example.org");

  // The default actions press and toggle, as a screen reader's user would.
  QSignalSpy clicks(send, &TZqButton::clicked);
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(send);
  button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks.count(), 1);
  // Toggling starts from the checked state set above, so the box ends up unchecked.
  QAccessible::queryAccessibleInterface(again)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_FALSE(again->Checked());
}

// On a high-density screen the face is composed at the device pixel ratio: text is
// drawn with the finer pixels, and a design pixel (a frame line) covers its square.
TEST(OwnerDrawControlTest, TheFaceIsComposedAtTheDevicePixelRatio) {
  TLabel label;
  label.SetTransparent(false);
  label.SetCaption("Sharp text");
  label.resize(90, 20);
  const QImage one = label.Render(1.0);
  const QImage two = label.Render(2.0);
  EXPECT_EQ(one.size(), QSize(90, 20));
  EXPECT_EQ(two.size(), QSize(180, 40));
  EXPECT_EQ(two.devicePixelRatio(), 2.0);
  EXPECT_EQ(label.Render(), one) << "a ratio of 1 draws what it always drew";
  bool finer = false;  // some 2 x 2 square holds more than one colour: not a doubled copy
  // Stepping by 2 keeps the scan on the squares that a doubled copy would fill with one colour;
  // the + 1 in the bounds keeps the neighbours inside the image.
  for (int y = 0; y + 1 < two.height() && !finer; y += 2) {
    for (int x = 0; x + 1 < two.width() && !finer; x += 2) {
      const QRgb p = two.pixel(x, y);
      finer = two.pixel(x + 1, y) != p || two.pixel(x, y + 1) != p || two.pixel(x + 1, y + 1) != p;
    }
  }
  EXPECT_TRUE(finer);

  TShape shape;
  shape.resize(10, 10);
  shape.SetPenColor(style::RgbToWindows(0xFF0000));
  shape.SetColor(style::RgbToWindows(0xFFFFFF));
  // One design pixel is 2 x 2 device pixels here, so the red frame covers rows and columns 0 to 1
  // and 18 to 19, and white runs from 2 to 17.
  const QImage frame = shape.Render(2.0);
  ASSERT_EQ(frame.size(), QSize(20, 20));
  for (const QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(19, 18), QPoint(10, 1)})
    EXPECT_EQ(frame.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
  for (const QPoint p : {QPoint(2, 2), QPoint(17, 17), QPoint(10, 2)})
    EXPECT_EQ(frame.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();

  // A fractional ratio keeps its own resolution (no whole ratio scaled down): a design
  // pixel is the block of device pixels whose centres it covers.
  const QImage fractional = shape.Render(1.5);
  ASSERT_EQ(fractional.size(), QSize(15, 15));
  EXPECT_EQ(fractional.devicePixelRatio(), 1.5);
  for (const QPoint p : {QPoint(0, 0), QPoint(7, 0), QPoint(13, 7), QPoint(14, 14)})
    EXPECT_EQ(fractional.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
  for (const QPoint p : {QPoint(1, 1), QPoint(12, 12), QPoint(7, 1)})
    EXPECT_EQ(fractional.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
}

}  // namespace
}  // namespace tolvex::controls
