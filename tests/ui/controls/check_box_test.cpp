/*
 * Drives the check box with Qt events and checks what it paints, reports and refuses. Painted
 * states are compared with the loaded pictures by index and by pixels; for clicks, keys and hover
 * the tests read back state, signals and handler counts. Several tests call Render before they
 * send mouse events or read the active area or the displayed caption. The keyboard tests put the
 * box in a shown, active window, since they depend on focus.
 */
#include "ui/controls/check_box.h"

#include "ui/controls/control_test_util.h"
#include "ui/controls/draw_text.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include <vector>

namespace tolvex::controls {
namespace {

// The picture the box should show, composed over the box colour at its place.
QImage Expected(const QImage& picture, QSize box, QColor face) {
  // Integer division rounds the top offset down: in a box 19 high, a picture 17 high starts at row
  // 1, and so does one 16 high.
  QImage image(box, QImage::Format_ARGB32_Premultiplied);
  image.fill(face);
  QPainter painter(&image);
  painter.drawImage(QPoint(0, (box.height() - picture.height()) / 2), picture);
  return image;
}

TEST(CheckBoxTest, AllSixteenPicturesAreLoadedWithTheirSizes) {
  const auto& images = CheckboxImages();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(images[i].size(), i < 8 ? QSize(17, 17) : QSize(33, 16)) << i;
  }
}

TEST(CheckBoxTest, EachStatePaintsItsPicture) {
  struct Case {
    bool checked;
    bool enabled;
    int action;  // 0 none, 1 hover, 2 mouse pressed
    TKvCheckBoxType type;
    int index;
  };
  std::vector<Case> cases;
  for (TKvCheckBoxType type : {TKvCheckBoxType::cbtNormal, TKvCheckBoxType::cbtMode}) {
    for (bool checked : {false, true}) {
      // Each type holds two groups of four, unchecked before checked, so a checked cbtMode box
      // starts at 4 + 8 = 12 and its four cases run to 15.
      const int base = (checked ? 4 : 0) + (type == TKvCheckBoxType::cbtMode ? 8 : 0);
      cases.push_back({checked, true, 0, type, base});
      cases.push_back({checked, true, 1, type, base + 1});
      cases.push_back({checked, true, 2, type, base + 2});
      cases.push_back({checked, false, 1, type, base + 3});  // disabled wins over hover
    }
  }
  const auto& images = CheckboxImages();
  for (const Case& c : cases) {
    TKvCheckbox box;
    box.SetButtonType(c.type);
    box.SetCaption(QStringLiteral("Do not show this again"));
    box.resize(box.width(), 19);
    box.SetChecked(c.checked);
    box.setEnabled(c.enabled);
    box.Render();
    if (c.action == 1) {
      QMouseEvent move(QEvent::MouseMove, QPointF(3, 9), box.mapToGlobal(QPointF(3, 9)), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(&box, &move);
    }
    // The button is pressed but not released, so the box is still in its pressed state when the
    // index is read; a full click would toggle it.
    if (c.action == 2) QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(3, 9));
    EXPECT_EQ(box.ImageIndex(), c.index);
    const QImage face = box.Render();
    const QImage& picture = images[c.index];
    const QImage expected = Expected(picture, box.size(), QColor(Qt::white));
    const int top = (19 - picture.height()) / 2;
    // Just the picture's own rows and columns are compared, because the caption is painted to its
    // right and the expected image holds none. The fill colour matters as well, since it shows
    // through wherever a picture is transparent.
    bool same = true;
    for (int y = top; y < top + picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) same = same && face.pixel(x, y) == expected.pixel(x, y);
    }
    EXPECT_TRUE(same) << "picture " << c.index;
  }
}

TEST(CheckBoxTest, AutoSizeWidthIsPicturePlusCaptionPlus15UntilWordWrap) {
  TKvCheckbox box;
  box.SetCaption(QStringLiteral("Do not show this again"));
  style::TRect r{0, 0, 0, 0};
  MeasureRect(box.font(), box.Caption(), &r, DT_SINGLELINE | DT_NOPREFIX);
  // 17 is the width of a cbtNormal picture. The caption is measured in the box's own font, so the
  // sum holds for whichever font is installed.
  EXPECT_EQ(box.width(), 17 + r.Width() + 15);
  box.SetWordWrap(true);
  EXPECT_FALSE(box.AutoSize());
  box.SetWordWrap(false);
  EXPECT_FALSE(box.AutoSize());
}

TEST(CheckBoxTest, ClickOutsideTheActiveAreaDoesNothing) {
  TKvCheckbox box;
  box.SetCaption(QStringLiteral("Short"));
  // Auto size would tie the width to the caption; without it the box can be 300 wide while its
  // active area stays near the short text.
  box.SetAutoSize(false);
  box.resize(300, 30);  // tall enough for the measured caption: the area ends with it
  box.Render();
  EXPECT_LT(box.ActiveRect().right(), 100);
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(250, 9));
  EXPECT_FALSE(box.Checked());
  // x 20 lies beyond the 17-pixel picture, so this click shows that the active area reaches past
  // the picture.
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(20, 9));
  EXPECT_TRUE(box.Checked());
}

TEST(CheckBoxTest, VetoKeepsTheStateForMouseAndKeyboard) {
  QWidget window;
  auto* box = new TKvCheckbox(&window);
  box->SetCaption(QStringLiteral("Do not show this again"));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
  bool allow = false;
  int asked = 0;
  // The handler reads allow by reference, so setting the variable later changes its answer without
  // a new handler. Both refused attempts must still ask, which makes asked 2.
  box->SetOnChanging([&](QObject*, bool& allowed) {
    ++asked;
    allowed = allow;
  });
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 8));
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(asked, 2);
  allow = true;
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_TRUE(box->Checked());
}

TEST(CheckBoxTest, AnyKeyHeldShowsThePressedPictureButOnlySpaceToggles) {
  QWidget window;
  auto* box = new TKvCheckbox(&window);
  box->SetCaption(QStringLiteral("Do not show this again"));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
  box->setFocus();
  // Space comes last because it alone checks the box: until then the pressed picture is the
  // unchecked one, 2, and the resting one is 0 plus hover. Space itself still shows 2 while held
  // and moves to 4 after the release, so the toggle happens there.
  for (const Qt::Key key : {Qt::Key_A, Qt::Key_Shift, Qt::Key_Space}) {
    QTest::keyPress(box, key);
    EXPECT_EQ(box->ImageIndex(), 2) << key;
    QTest::keyRelease(box, key);
    const int hover = box->Hover() ? 1 : 0;  // wherever the pointer rests
    EXPECT_EQ(box->ImageIndex(), (key == Qt::Key_Space ? 4 : 0) + hover) << key;
  }
  EXPECT_TRUE(box->Checked());
  // The box is checked by now, so a key still counted as held would show 4 + 2 = 6 instead of 4 or
  // 5.
  QTest::keyPress(box, Qt::Key_A);
  box->clearFocus();  // the release goes elsewhere
  box->setFocus();
  EXPECT_EQ(box->ImageIndex(), 4 + (box->Hover() ? 1 : 0)) << "nothing stays held after the focus left";
}

TEST(CheckBoxTest, OwnerGetsMouseEnterMoveAndLeave) {
  TKvCheckbox box;
  box.SetCaption(QStringLiteral("Do not show this again"));
  box.Render();
  QStringList seen;
  QObject::connect(&box, &TKvCheckbox::mouseEntered, [&] { seen << QStringLiteral("enter"); });
  QObject::connect(&box, &TKvCheckbox::mouseMoved, [&](QPoint at, Qt::KeyboardModifiers modifiers) {
    seen << QStringLiteral("move %1,%2 %3").arg(at.x()).arg(at.y()).arg(modifiers == Qt::ShiftModifier);
  });
  QObject::connect(&box, &TKvCheckbox::mouseLeft, [&] { seen << QStringLiteral("leave"); });
  test::SendEnter(&box);
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 9), box.mapToGlobal(QPointF(3, 9)), Qt::NoButton, Qt::NoButton,
                   Qt::ShiftModifier);
  QApplication::sendEvent(&box, &move);
  EXPECT_TRUE(box.Hover()) << "the box's own handling comes first";
  test::SendLeave(&box);
  EXPECT_EQ(seen, (QStringList{"enter", "move 3,9 1", "leave"}));
}

TEST(CheckBoxTest, GrayedStateCyclesWithAllowGrayedAndPaintsUnchecked) {
  TKvCheckbox box;
  box.SetCaption(QStringLiteral("Do not show this again"));
  box.resize(box.width(), 19);
  std::vector<TCheckBoxState> states;
  QObject::connect(&box, &TKvCheckbox::stateChanged, [&](TCheckBoxState s) { states.push_back(s); });
  box.SetAllowGrayed(true);
  box.Render();
  // Starting unchecked, the clicks go to grayed, checked and back to unchecked, and each must emit
  // stateChanged once.
  for (int i = 0; i < 3; ++i) QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 9));
  EXPECT_EQ(states, (std::vector<TCheckBoxState>{TCheckBoxState::cbGrayed, TCheckBoxState::cbChecked,
                                                 TCheckBoxState::cbUnchecked}));
  box.SetState(TCheckBoxState::cbGrayed);
  EXPECT_FALSE(box.Checked());
  EXPECT_EQ(box.ImageIndex(), 0) << "grayed paints as unchecked";
  QAccessible::State accessible;
  box.AccessibleState(&accessible);
  EXPECT_TRUE(accessible.checkStateMixed);
  EXPECT_FALSE(accessible.checked);
  box.SetAllowGrayed(false);
  box.Toggle();
  EXPECT_EQ(box.State(), TCheckBoxState::cbChecked) << "grayed goes on to checked";
  box.Toggle();
  EXPECT_EQ(box.State(), TCheckBoxState::cbUnchecked);
  box.Toggle();
  EXPECT_EQ(box.State(), TCheckBoxState::cbChecked) << "without AllowGrayed the grayed state is skipped";
  box.SetChecked(false);
  EXPECT_EQ(box.State(), TCheckBoxState::cbUnchecked);
}

TEST(CheckBoxTest, WrappedCaptionThatDoesNotFitIsCutAtAWordAndEndsInDots) {
  TKvCheckbox box;
  // Word wrap also ends auto size, so the 120 by 30 set below is kept when the caption changes.
  box.SetWordWrap(true);
  box.setFont(test::Tahoma(13));
  box.resize(120, 30);
  box.SetCaption(QStringLiteral("Do not show this message again on this computer, ever"));
  box.Render();
  const QString shown = box.DisplayedCaption();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
  // Chopping three characters takes the dots off; what remains has to be an unchanged start of the
  // caption, with no blank before the dots.
  EXPECT_TRUE(box.Caption().startsWith(shown.chopped(3))) << shown.toStdString();
  EXPECT_FALSE(shown.chopped(3).endsWith(QLatin1Char(' ')));
  box.resize(400, 30);
  box.Render();
  EXPECT_EQ(box.DisplayedCaption(), box.Caption());
}

// Its own test entry bounds it in time: cutting a word at a time and measuring the
// rest again takes minutes at this length.
TEST(CheckBoxTest, LongWrappedCaptionIsCutAtTheLastWordThatFits) {
  TKvCheckbox box;
  box.SetWordWrap(true);
  box.setFont(test::Tahoma(13));
  box.resize(300, 60);
  QString caption;
  // Each word is six characters with its blank, so the caption has 48000 characters, less the
  // final blank removed below.
  for (int i = 0; i < 8000; ++i) caption += QStringLiteral("word%1 ").arg(i % 7);
  caption.chop(1);
  box.SetCaption(caption);
  box.Render();
  const QString shown = box.DisplayedCaption();
  ASSERT_TRUE(shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
  const QString kept = shown.chopped(3);
  ASSERT_TRUE(caption.startsWith(kept + QLatin1Char(' '))) << shown.toStdString();
  // It fits in the box's height, and one word more would not.
  const int dots = MeasureText(&box, nullptr, QStringLiteral("..."), 0).width() - 1;
  const int width = box.width() - 17 - 12 - 1 - dots;
  auto lines_height = [&](const QString& text) {
    style::TRect rect{0, 0, width, 1000};
    return MeasureRect(box.font(), text, &rect, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT | DT_WORD_ELLIPSIS);
  };
  EXPECT_LE(lines_height(shown), box.height());
  // The search starts one past the blank that follows the kept text, so it finds the end of the
  // next word, and left(next_blank) holds one word more.
  const qsizetype next_blank = caption.indexOf(QLatin1Char(' '), kept.size() + 1);
  EXPECT_GT(lines_height(caption.left(next_blank) + QStringLiteral("...")), box.height());
  box.Render();  // a second paint at the same size reuses the cut
  EXPECT_EQ(box.DisplayedCaption(), shown);
  box.resize(300, 100);
  box.Render();
  EXPECT_GT(box.DisplayedCaption().size(), shown.size());
}

TEST(CheckBoxTest, EnterHintFiresOncePerStayAndLeaveOnlyAfterIt) {
  TKvCheckbox box;
  int enters = 0;
  int leaves = 0;
  // Sent before the handlers exist. The second leave has handlers but no enter before it, so it
  // must not count either.
  test::SendLeave(&box);
  box.SetOnMouseEnterHint([&] { ++enters; });
  box.SetOnMouseLeaveHint([&] { ++leaves; });
  test::SendLeave(&box);
  EXPECT_EQ(leaves, 0);
  test::SendEnter(&box);
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), box.mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  // The move arrives within the same stay, so together with the enter it may raise the hint just
  // once.
  QApplication::sendEvent(&box, &move);
  EXPECT_EQ(enters, 1);
  test::SendLeave(&box);
  EXPECT_EQ(leaves, 1);
}

}  // namespace
}  // namespace tolvex::controls
