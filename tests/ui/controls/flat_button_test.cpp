/*
 * Renders a flat button into an image and reads single pixels to check what its state, colour
 * preset and settings produce; sizes, clicks and focus are checked beside that. Hover and press
 * are brought about by synthetic events, and the face is then composed from the current state, so
 * a shown window is needed only where focus matters. Text is found by searching a rectangle for
 * one pixel in the text colour, while faces and borders are read at fixed points.
 */
#include "ui/controls/flat_button.h"

#include "ui/controls/control_test_util.h"
#include "ui/controls/draw_text.h"
#include "ui/controls/fonts.h"
#include "ui/controls/style/theme.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace tolvex::controls {
namespace {

using style::RgbToWindows;
using style::TButtonColorPreset;
using test::Rgb;

enum class State { Normal, Hover, Pressed, Disabled };

// Brings the button into the state by events or setEnabled; Normal leaves it alone. The press is
// not released, so the button is still held down when it is rendered.
void Enter(TZqButton* b, State s) {
  if (s == State::Hover) test::SendEnter(b);
  if (s == State::Pressed) QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
  if (s == State::Disabled) b->setEnabled(false);
}

TEST(FlatButtonTest, FaceBorderAndTextFollowStateAndPreset) {
  struct Case {
    const char* what;
    TButtonColorPreset preset;
    bool is_default;
    State state;
    uint32_t face;
    uint32_t border;
    uint32_t text;
  };
  // An enabled custom button changes only its face on hover and press, while a general one changes
  // face and border together and keeps white text. A default general button borrows the inversed
  // look while idle or hovered, and returns to its own preset when pressed.
  const Case cases[] = {
      {"custom normal", TButtonColorPreset::bcpCustom, false, State::Normal, 0xF4F7F8, 0x69BED7, 0x000000},
      {"custom hover", TButtonColorPreset::bcpCustom, false, State::Hover, 0xEEF4F7, 0x69BED7, 0x000000},
      {"custom pressed", TButtonColorPreset::bcpCustom, false, State::Pressed, 0xDEEDF4, 0x69BED7, 0x000000},
      {"custom disabled", TButtonColorPreset::bcpCustom, false, State::Disabled, 0xF2F2F2, 0xBCBCBC, 0xA6A6A6},
      {"custom default ignores the flag", TButtonColorPreset::bcpCustom, true, State::Normal, 0xF4F7F8, 0x69BED7,
       0x000000},
      {"general normal", TButtonColorPreset::bcpGeneral, false, State::Normal, 0x0385C6, 0x0385C6, 0xFFFFFF},
      {"general hover", TButtonColorPreset::bcpGeneral, false, State::Hover, 0x04A9FB, 0x04A9FB, 0xFFFFFF},
      {"general pressed", TButtonColorPreset::bcpGeneral, false, State::Pressed, 0x026597, 0x026597, 0xFFFFFF},
      {"general disabled", TButtonColorPreset::bcpGeneral, false, State::Disabled, 0xCBE8F9, 0xCBE8F9, 0xFFFFFF},
      {"inversed normal", TButtonColorPreset::bcpGeneralInversed, false, State::Normal, 0xFFFFFF, 0x0385C6, 0x0385C6},
      {"default general idles inversed pressed column", TButtonColorPreset::bcpGeneral, true, State::Normal, 0xFFFFFF,
       0x026597, 0x026597},
      {"default general hover", TButtonColorPreset::bcpGeneral, true, State::Hover, 0xFFFFFF, 0x04A9FB, 0x04A9FB},
      {"default general pressed uses its own preset", TButtonColorPreset::bcpGeneral, true, State::Pressed, 0x026597,
       0x026597, 0xFFFFFF},
      {"alternative normal", TButtonColorPreset::bcpAlternative, false, State::Normal, 0x37A43C, 0x37A43C, 0xFFFFFF},
      {"alternative inversed hover", TButtonColorPreset::bcpAlternativeInversed, false, State::Hover, 0xFFFFFF,
       0x4DC753, 0x4DC753},
  };
  for (const Case& c : cases) {
    TZqButton b;
    b.setFont(test::Tahoma(13));
    b.SetColorPreset(c.preset);
    b.SetDefault(c.is_default);
    // The straight strokes of the H leave some pixels in the unblended text colour, which the
    // search below needs.
    b.SetCaption(QStringLiteral("HHHH"));
    b.resize(100, 34);
    Enter(&b, c.state);
    const QImage face = b.Render();
    // (4,17) lies inside the border and left of the text, so it shows the bare face.
    EXPECT_EQ(test::Opaque(face.pixel(4, 17)), Rgb(RgbToWindows(c.face))) << c.what;
    EXPECT_EQ(test::Opaque(face.pixel(50, 0)), Rgb(RgbToWindows(c.border))) << c.what;
    EXPECT_EQ(test::Opaque(face.pixel(99, 17)), Rgb(RgbToWindows(c.border))) << c.what;
    EXPECT_TRUE(test::HasPixel(face, QRect(20, 5, 60, 24), Rgb(RgbToWindows(c.text)))) << c.what;
  }
}

TEST(FlatButtonTest, CornersAreSmoothedAndBorderCanBeSwitchedOff) {
  TZqButton b;
  b.SetColorPreset(TButtonColorPreset::bcpCustom);
  b.SetColor(RgbToWindows(0xFFFFFF));
  b.SetBorderColor(0);  // black border on white
  QImage face = b.Render();
  // (0,0): five samples lie outside and count as the centre (border), three are border,
  // (1,1) is face; (1,1) then averages the smoothed corner, four border and four face.
  EXPECT_EQ(qRed(face.pixel(0, 0)), 255 / 9);
  // Integer division applies at both steps: 255 / 9 is 28, and (28 + 4 * 255) / 9 is 116.
  EXPECT_EQ(qRed(face.pixel(1, 1)), (255 / 9 + 4 * 255) / 9);
  EXPECT_EQ(qRed(face.pixel(50, 0)), 0);
  b.SetBorderEnabled(false);
  face = b.Render();
  EXPECT_EQ(test::Opaque(face.pixel(0, 0)), 0xFFFFFFFFu);
  EXPECT_EQ(test::Opaque(face.pixel(50, 0)), 0xFFFFFFFFu);
}

TEST(FlatButtonTest, HoverFontColourRepaintsOnlyWhileHovered) {
  TZqButton b;
  b.SetColorPreset(TButtonColorPreset::bcpCustom);
  b.SetFontColorHover(RgbToWindows(0xFF0000));
  EXPECT_FALSE(b.IsMouse());
  test::SendEnter(&b);
  // Font and caption are set while the pointer is already over the button; the hover colour has to
  // hold for what is drawn afterwards.
  b.setFont(test::Tahoma(13));
  b.SetCaption(QStringLiteral("HHHH"));
  EXPECT_TRUE(test::HasPixel(b.Render(), QRect(20, 5, 60, 24), 0xFFFF0000u));
  test::SendLeave(&b);
  EXPECT_FALSE(test::HasPixel(b.Render(), QRect(20, 5, 60, 24), 0xFFFF0000u));
}

TEST(FlatButtonTest, AutoSizeExtendsBeyondTheDesignSizeOnly) {
  TZqButton b;
  b.setFont(test::Tahoma(13));
  b.resize(100, 25);
  // Called after the resize, so that 100 x 25 is the design size below which the extending
  // auto-size does not shrink the button.
  b.Loaded();
  b.SetCaption(QStringLiteral("OK"));
  b.SetAutoSize(TButtonAutoSizeType::basExtendWidth);
  EXPECT_EQ(b.size(), QSize(100, 25));
  const QString long_caption = QStringLiteral("A much longer caption than fits");
  b.SetCaption(long_caption);
  const int caption_width = QFontMetrics(b.font()).horizontalAdvance(long_caption);
  EXPECT_EQ(b.width(), 5 + 5 + caption_width + 1);
  EXPECT_EQ(b.height(), 25);
  b.SetTextMarginLeft(20);  // a margin change re-runs the auto-size
  EXPECT_EQ(b.width(), 20 + 5 + caption_width + 1);
  b.SetCaption(QStringLiteral("OK"));
  EXPECT_EQ(b.width(), 100);

  // Loaded() is not called here, and basAutoBoth fits both dimensions to the texts. The width
  // follows the wider line; the height stacks the two lines, each with one extra pixel, plus 10
  // for the margins.
  TZqButton fit;
  fit.setFont(test::Tahoma(13));
  fit.SetCaption(QStringLiteral("OK"));
  fit.SetDescriptionText(QStringLiteral("second line"));
  fit.SetAutoSize(TButtonAutoSizeType::basAutoBoth);
  const QFontMetrics fm(fit.font());
  const QFontMetrics dm(fit.DescriptionFont());
  EXPECT_EQ(fit.width(), 10 + std::max(fm.horizontalAdvance("OK"), dm.horizontalAdvance("second line")) + 1);
  EXPECT_EQ(fit.height(), fm.height() + 1 + dm.height() + 1 + 10);
  // dm still measures the old font, so the unchanged height shows that the larger font did not
  // resize the button.
  fit.SetDescriptionFont(test::Tahoma(20), 0);  // a font change does not re-run it
  EXPECT_EQ(fit.height(), fm.height() + 1 + dm.height() + 1 + 10);
}

TEST(FlatButtonTest, SizePresetSetsHeightAndNeverReadsBack) {
  TZqButton b;
  b.SetSizePreset(TButtonSizePreset::bspHeightSmall);
  EXPECT_EQ(b.height(), 26);
  // The preset acts as a command: it sets the height once and reads back as bspNone, so callers
  // cannot ask later which preset was used.
  EXPECT_EQ(b.SizePreset(), TButtonSizePreset::bspNone);
  b.SetSizePreset(TButtonSizePreset::bspHeightVerySmall);
  EXPECT_EQ(b.height(), 20);
}

TEST(FlatButtonTest, GlyphAloneHidesTheTexts) {
  TZqButton b;
  b.SetColorPreset(TButtonColorPreset::bcpCustom);
  b.SetColor(RgbToWindows(0xFFFFFF));
  b.setFont(test::Tahoma(13));
  b.SetCaption(QStringLiteral("HHH"));
  b.SetStatusText(QStringLiteral("H"));
  QImage glyph(10, 10, QImage::Format_ARGB32);
  glyph.fill(Qt::red);
  b.SetGlyph(glyph);
  const QImage face = b.Render();
  EXPECT_EQ(test::Opaque(face.pixel(50, 17)), 0xFFFF0000u);  // centred glyph
  // Black is the text colour of the custom preset; finding none inside the border means that
  // neither caption nor status text was drawn.
  EXPECT_FALSE(test::HasPixel(face, QRect(2, 2, 96, 30), 0xFF000000u));
  b.SetGlyphNotAlone(true);
  const QImage with_text = b.Render();
  EXPECT_EQ(test::Opaque(with_text.pixel(17, 13)), 0xFFFF0000u);  // at GlyphLeft 16, GlyphTop 12
  EXPECT_TRUE(test::HasPixel(with_text, QRect(2, 2, 96, 30), 0xFF000000u));
}

TEST(FlatButtonTest, DisablingClearsPressedAndDisablesTheAttachedControl) {
  // Declared before the button, so it is destroyed after it and the button's pointer stays valid.
  QWidget attached;
  TZqButton b;
  b.SetAttachedControl(&attached);
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b.IsPressed());
  // The button is disabled in the middle of a press. No release follows, so disabling itself has
  // to clear the pressed state.
  b.setEnabled(false);
  EXPECT_FALSE(b.IsPressed());
  EXPECT_FALSE(attached.isEnabled());
  EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
  QSignalSpy clicks(&b, &TZqButton::clicked);
  b.Click();
  EXPECT_EQ(clicks.count(), 0);
}

TEST(FlatButtonTest, ReleaseOverThePressedButtonClicksIt) {
  TZqButton b;
  QSignalSpy clicks(&b, &TZqButton::clicked);
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks.count(), 1);
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(500, 5));  // dragged off: no click
  EXPECT_EQ(clicks.count(), 1);
  // The second press of a double click arrives as a double-click event: it is a click too.
  QMouseEvent dclick(QEvent::MouseButtonDblClick, QPointF(5, 5), b.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
  // The double-click event must set the pressed state as a press does; otherwise the release below
  // would not count as a click.
  QApplication::sendEvent(&b, &dclick);
  QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks.count(), 2);
}

TEST(FlatButtonTest, FocusRectangleWaitsForTheSecondFocusWhenAsked) {
  QWidget window;
  auto* first = new TZqButton(&window);
  auto* other = new TZqButton(&window);
  window.resize(400, 200);
  first->move(50, 100);  // away from where the pointer rests
  other->move(200, 100);
  // Set before the window is shown, so that the first focus the button gets is already the hidden
  // one.
  first->SetHideInitialFocusRect(true);
  first->SetColorPreset(TButtonColorPreset::bcpCustom);
  first->SetColor(RgbToWindows(0xFFFFFF));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
  first->setFocus();
  EXPECT_EQ(test::Opaque(first->Render().pixel(2, 2)), 0xFFFFFFFFu);  // first focus: hidden
  other->setFocus();
  first->setFocus();
  // The frame is dotted by inverting alternate pixels: white turns black at (2,2), and (3,2) stays
  // white.
  EXPECT_EQ(test::Opaque(first->Render().pixel(2, 2)), 0xFF000000u);  // inverted dot of the frame
  EXPECT_EQ(test::Opaque(first->Render().pixel(3, 2)), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace tolvex::controls
