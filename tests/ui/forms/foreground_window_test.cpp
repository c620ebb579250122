/*
 * Two popup windows compete for activation: the one behind must come to the front on request, and
 * once hidden must be refused.
 */
#include "ui/forms/foreground_window.h"

#include "ui/forms/popup_form.h"

#include <gtest/gtest.h>

#include <QTest>

namespace tolvex::forms {
namespace {

TEST(ForegroundWindowTest, ForceForegroundActivatesAnotherWindow) {
  TNorvaPopupForm first;
  TNorvaPopupForm second;
  first.resize(100, 100);
  second.resize(100, 100);
  first.show();
  second.show();
  second.activateWindow();
  // Activation can arrive late; unless the second window really holds it, the forcing below would
  // prove nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&second, 2000));
  EXPECT_TRUE(ForceForegroundWindow(&first, true));
  EXPECT_TRUE(first.isActiveWindow());
  EXPECT_TRUE(ForceForegroundWindow(&first, false));  // already in front
  first.hide();
  EXPECT_FALSE(ForceForegroundWindow(&first, false, 50));
}

}  // namespace
}  // namespace tolvex::forms
