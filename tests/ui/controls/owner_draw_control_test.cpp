#include "ui/controls/owner_draw_control.h"

#include "ui/controls/check_box.h"
#include "ui/controls/edit_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/label.h"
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
  send->SetCaption("&Send now");
  send->SetDefault(true);
  auto* again = new TKvCheckbox(&form);
  again->SetCaption("Do not show this again");
  again->SetChecked(true);
  auto* title = new TZqTitleBar(&form);
  title->SetCaption("Application error");
  auto* close = new TZqSystemButton(&form);
  auto* label = new TLabel(&form);
  label->SetCaption("Your email");
  auto* email = new TNorvaEdit(&form);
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
  QAccessible::queryAccessibleInterface(again)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_FALSE(again->Checked());
}

}  // namespace
}  // namespace tolvex::controls
