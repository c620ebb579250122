// Every focused control of the report dialog shows it: the e-mail box's frame and the
// description's frame take the accent colour, the focused link is outlined, and the accent
// stands out from the white face.
#include "ui/controls/edit_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/focus_cue.h"
#include "ui/controls/link_keyboard.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/shape.h"
#include "ui/forms/dump_options_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cmath>

namespace tolvex::forms {
namespace {

double Luminance(const QColor& c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

TEST(DialogFocus, EveryFocusedControlShowsItInTheAccentColour) {
  const QColor accent = style::FromWindowsColor(controls::FocusAccentColor());
  // Against the white face the accent has at least the contrast asked of text.
  EXPECT_GE(1.05 / (Luminance(accent) + 0.05), 4.5);

  report::TReportData report;
  TfrmDumpOptions dialog;
  dialog.SetReportData(&report);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  QApplication::processEvents();

  controls::TNorvaEdit* email = dialog.EMailBox();
  const int middle = email->height() / 2;
  EXPECT_NE(email->Render().pixelColor(1, middle), accent) << "an unfocused box has a thin frame";
  email->EditControl()->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(email->Render().pixelColor(0, middle), accent);
  EXPECT_EQ(email->Render().pixelColor(1, middle), accent) << "a focused box has a two-pixel frame";

  auto* frame = dialog.findChild<controls::TShape*>(QStringLiteral("shpActivitiesList"));
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame->PenColor(), controls::FocusAccentColor());
  dialog.DescriptionBox()->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(frame->PenColor(), controls::FocusAccentColor());
  EXPECT_NE(email->Render().pixelColor(1, middle), accent);

  // The support link: outlined around the link's own text when the text has the focus.
  controls::TSRichEdit* text = dialog.Text(3);
  ASSERT_EQ(text->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(dialog.Text(1)->focusPolicy(), Qt::NoFocus) << "a text without links is no tab stop";
  text->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  controls::TLinkKeyboard* keyboard = controls::EnableLinkKeyboard(text);
  ASSERT_EQ(keyboard->FocusedLink(), 0);
  const QRect outline = keyboard->LinkRect(0);
  ASSERT_FALSE(outline.isEmpty());
  const QImage shot = text->viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(outline.left(), outline.center().y()), accent);
  EXPECT_EQ(shot.pixelColor(outline.center().x(), outline.top()), accent);
  dialog.SendButton()->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(keyboard->FocusedLink(), -1);
  EXPECT_NE(text->viewport()->grab().toImage().pixelColor(outline.left(), outline.center().y()), accent);
}

}  // namespace
}  // namespace tolvex::forms
