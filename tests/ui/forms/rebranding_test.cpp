/*
 * Checks that applying the theme's colours to a tree of widgets reaches every level, leaves out
 * the listed exceptions and sets no colour that is right already. Counting controls show how often
 * a setter ran, and a second test uses the real combo box.
 */
#include "ui/forms/rebranding.h"

#include "form_doubles.h"
#include "ui/controls/combobox.h"
#include "ui/controls/style/theme.h"

#include <gtest/gtest.h>

namespace tolvex::forms {
namespace {

using style::ThemeColor;

TEST(RebrandingTest, RebrandingTouchesOnlyWhatDiffersAndSkipsExceptions) {
  QWidget form;
  auto* same = new test::TCountingControl(&form);
  same->SetFontColor(ThemeColor(1));
  same->SetColor(ThemeColor(5));
  // Setting the colours above was counted too, so the counter starts again from zero.
  same->sets = 0;
  auto* differs = new test::TCountingControl(&form);
  auto* box = new QWidget(&form);
  auto* nested = new test::TCountingControl(box);
  auto* skipped = new QWidget(&form);
  auto* inside_skipped = new test::TCountingControl(skipped);
  auto* combo = new test::TZqCombobox(&form);
  const QList<QWidget*> visited = ApplyRebranding(&form, {skipped});
  // Parents come before their children, and a skipped widget takes its whole subtree out of the
  // list.
  EXPECT_EQ(visited, (QList<QWidget*>{same, differs, box, nested, combo}));
  EXPECT_EQ(same->sets, 0);
  // One call for the font colour and one for the background.
  EXPECT_EQ(differs->sets, 2);
  EXPECT_EQ(nested->Color(), ThemeColor(5));
  EXPECT_EQ(inside_skipped->sets, 0);
  EXPECT_EQ(combo->Color(), ThemeColor(7));
  EXPECT_EQ(combo->FontColor(), ThemeColor(4));
  EXPECT_EQ(combo->ListColor(), ThemeColor(7));
  EXPECT_EQ(box->palette().color(QPalette::Base), style::FromWindowsColor(ThemeColor(5)));
  differs->sets = 0;
  ApplyRebranding(&form);
  // The first run left the right colours, so a repeat has nothing to set.
  EXPECT_EQ(differs->sets, 0);
}

// The real combo box, so a colour the rebranding names differently from the control's
// property is caught.
TEST(RebrandingTest, TheRealComboBoxGetsEveryPaletteColour) {
  QWidget form;
  auto* combo = new controls::TZqCombobox(&form);
  // All the properties start with one made-up value, so a property the rebranding misses would
  // keep it and fail its check below.
  for (const char* name : {"Color", "ColorDisabled", "ListColor", "ListSelectionColor", "ListSelectionTextColor",
                           "FontColor", "ListFontColor"})
    combo->setProperty(name, 0x123456);
  ApplyRebranding(&form);
  EXPECT_EQ(combo->Color(), ThemeColor(7));
  EXPECT_EQ(combo->ColorDisabled(), ThemeColor(8));
  EXPECT_EQ(combo->ListColor(), ThemeColor(7));
  EXPECT_EQ(combo->ListSelectionColor(), ThemeColor(9));
  EXPECT_EQ(combo->ListSelectionTextColor(), ThemeColor(10));
  EXPECT_EQ(combo->FontColor(), ThemeColor(4));
  EXPECT_EQ(combo->ListFontColor(), ThemeColor(1));
}

}  // namespace
}  // namespace tolvex::forms
