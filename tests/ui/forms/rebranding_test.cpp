#include "ui/forms/rebranding.h"

#include "form_doubles.h"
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
  same->sets = 0;
  auto* differs = new test::TCountingControl(&form);
  auto* box = new QWidget(&form);
  auto* nested = new test::TCountingControl(box);
  auto* skipped = new QWidget(&form);
  auto* inside_skipped = new test::TCountingControl(skipped);
  auto* combo = new test::TZqCombobox(&form);
  const QList<QWidget*> visited = ApplyRebranding(&form, {skipped});
  EXPECT_EQ(visited, (QList<QWidget*>{same, differs, box, nested, combo}));
  EXPECT_EQ(same->sets, 0);
  EXPECT_EQ(differs->sets, 2);
  EXPECT_EQ(nested->Color(), ThemeColor(5));
  EXPECT_EQ(inside_skipped->sets, 0);
  EXPECT_EQ(combo->Color(), ThemeColor(7));
  EXPECT_EQ(combo->FontColor(), ThemeColor(4));
  EXPECT_EQ(combo->ListColor(), ThemeColor(7));
  EXPECT_EQ(box->palette().color(QPalette::Base), style::FromWindowsColor(ThemeColor(5)));
  differs->sets = 0;
  ApplyRebranding(&form);
  EXPECT_EQ(differs->sets, 0);
}

}  // namespace
}  // namespace tolvex::forms
