/*
 * Sends Qt key, mouse and focus events to an edit box and checks the text, signals and pixels that
 * result. The box wraps an inner line edit: input goes to that inner edit, while settings, signals
 * and the veto callback belong to the outer box. Many tests depend on a focus period, which starts
 * when the inner edit gets the focus and ends when a sibling takes it. The range corrections, the
 * veto and the placeholder are tied to it.
 */
#include "ui/controls/edit_box.h"

#include "ui/controls/control_test_util.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>

namespace tolvex::controls {
namespace {

using style::RgbToWindows;

// A shown, active window holding one edit box and a second focus target.
struct Fixture {
  // The window is the parent of both edits and deletes them, so the raw pointers stay valid as
  // long as the fixture. It is declared first because the two initialisers below use it.
  QWidget window;
  TNorvaEdit* edit = new TNorvaEdit(&window);
  QLineEdit* other = new QLineEdit(&window);

  Fixture() {
    window.resize(300, 100);
    edit->setGeometry(10, 10, 220, 34);
    other->setGeometry(10, 60, 100, 20);
    window.show();
    window.activateWindow();
    // Focus events reach a widget only in an active window, so without this wait the tests would
    // see no entering or leaving. EXPECT is used because the ASSERT macros return from the
    // function, which does not compile in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
  }
  void Focus() {
    edit->EditControl()->setFocus();
    QCoreApplication::processEvents();
  }
  void Leave() {
    other->setFocus();
    QCoreApplication::processEvents();
  }
  void Type(const QString& text) { QTest::keyClicks(edit->EditControl(), text); }
  QString Shown() const { return edit->EditControl()->text(); }
};

TEST(EditBoxTest, NumbersOnlyCorrectsWhileTypingOnEnterAndOnLeave) {
  {
    Fixture f;  // minimum 1: the minimum acts at once
    f.edit->SetNumbersOnly(true);
    // This default does not replace the 0 already in the box; it is used at the next clearing.
    f.edit->SetDefaultValue(60);
    f.edit->SetMaxValue(86400);
    f.edit->SetMinValue(1);
    EXPECT_EQ(f.Shown(), "1");  // the empty text became 0 (default then), then the minimum
    f.Focus();
    f.edit->EditControl()->clear();
    EXPECT_EQ(f.Shown(), "60");  // clearing gives the default
    f.edit->EditControl()->selectAll();
    f.Type("0");
    EXPECT_EQ(f.Shown(), "1");
    EXPECT_EQ(f.edit->EditControl()->selectedText(), "1");
    // The digits arrive one by one: 9, 90, 900 and 9000 pass, and the fifth key makes 90000, which
    // the maximum cuts to 86400.
    f.edit->EditControl()->selectAll();
    f.Type("90000");
    EXPECT_EQ(f.Shown(), "86400");
  }
  {
    Fixture f;  // minimum 10: checked only on entering and leaving
    f.edit->SetNumbersOnly(true);
    f.edit->SetMinValue(10);
    f.Focus();
    f.edit->EditControl()->selectAll();
    // A lone 5 may be the start of 50, so it stays below the minimum until the focus leaves.
    f.Type("5");
    EXPECT_EQ(f.Shown(), "5");
    f.Leave();
    EXPECT_EQ(f.Shown(), "10");
  }
  {
    Fixture f;  // numbers-only off: the values do nothing
    f.edit->SetDefaultValue(60);
    f.edit->SetMinValue(1);
    f.edit->SetMaxValue(86400);
    f.Focus();
    f.Type("someone@example.org");
    f.Leave();
    EXPECT_EQ(f.Shown(), "someone@example.org");
    EXPECT_EQ(f.edit->Text(), "someone@example.org");
  }
}

TEST(EditBoxTest, CorrectionsOnLeavingAndBySettersAreChangesToo) {
  Fixture f;
  QStringList changes;  // the text each change event saw
  QObject::connect(f.edit, &TNorvaEdit::changed, [&] { changes << f.Shown(); });
  f.edit->SetText("abc");
  f.edit->SetNumbersOnly(true);
  EXPECT_EQ(changes, (QStringList{"abc", "0"})) << "the setter's correction";
  f.edit->SetMinValue(10);
  EXPECT_EQ(changes.last(), "10");
  f.Focus();
  f.edit->EditControl()->selectAll();
  f.Type("5");
  EXPECT_EQ(changes.last(), "5");
  changes.clear();
  f.Leave();
  EXPECT_EQ(f.Shown(), "10");
  EXPECT_EQ(changes, (QStringList{"10"})) << "the correction on leaving";
  f.Focus();
  f.Leave();
  EXPECT_EQ(changes.size(), 1) << "nothing to correct, no change";
}

TEST(EditBoxTest, OwnerGetsTheInnerEditsKeyAndMouseEventsFromTheBox) {
  Fixture f;
  QStringList seen;
  QObject::connect(f.edit, &TNorvaEdit::keyPress, [&](QChar c) { seen << QStringLiteral("key %1").arg(c.unicode()); });
  QObject::connect(f.edit, &TNorvaEdit::clicked, [&] { seen << QStringLiteral("click"); });
  QObject::connect(f.edit, &TNorvaEdit::doubleClicked, [&] { seen << QStringLiteral("double"); });
  QObject::connect(f.edit, &TNorvaEdit::mousePressed, [&](Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers) {
    seen << QStringLiteral("down %1 %2,%3").arg(button).arg(at.x()).arg(at.y());
  });
  QObject::connect(f.edit, &TNorvaEdit::mouseMoved, [&](QPoint at, Qt::KeyboardModifiers) {
    seen << QStringLiteral("move %1,%2").arg(at.x()).arg(at.y());
  });
  bool allow = true;
  f.edit->SetOnChanging([&](QObject*, bool& allowed) { allowed = allow; });
  f.Focus();
  f.Type("a");
  QTest::keyClick(f.edit->EditControl(), Qt::Key_Backspace);
  EXPECT_EQ(seen, (QStringList{"key 97", "key 8"}));
  seen.clear();

  QLineEdit* inner = f.edit->EditControl();
  const QPoint in_inner(10, 5);
  const QPoint in_box = inner->mapTo(f.edit, in_inner);
  QMouseEvent move(QEvent::MouseMove, in_inner, inner->mapToGlobal(in_inner), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(inner, &move);
  // A left press gives a down and a click, a right press only a down, and the double click adds
  // its own entry. Qt::LeftButton prints as 1 and Qt::RightButton as 2.
  QTest::mouseClick(inner, Qt::LeftButton, {}, in_inner);
  QTest::mouseClick(inner, Qt::RightButton, {}, in_inner);
  QTest::mouseDClick(inner, Qt::LeftButton, {}, in_inner);
  const QString at = QStringLiteral("%1,%2").arg(in_box.x()).arg(in_box.y());
  ASSERT_GE(seen.size(), 5);
  EXPECT_EQ(seen.mid(0, 5), (QStringList{"move " + at, "down 1 " + at, "click", "down 2 " + at, "double"}));
  seen.clear();

  // The veto was already answered with yes in this focus period; leaving and entering again makes
  // the box ask once more.
  f.Leave();
  allow = false;
  f.Focus();
  f.Type("b");
  EXPECT_TRUE(seen.filter(QStringLiteral("key")).isEmpty()) << "a refused character is not passed on";
}

TEST(EditBoxTest, UpAndDownStepWithinTheRange) {
  struct Case {
    int min;
    int max;
    QString start;
    Qt::Key key;
    QString expected;
  };
  const Case cases[] = {
      {1, 10, "1", Qt::Key_Down, "1"}, {1, 10, "1", Qt::Key_Up, "2"},  {1, 10, "10", Qt::Key_Up, "10"},
      {0, 0, "0", Qt::Key_Down, "-1"}, {0, 0, "abc", Qt::Key_Up, "1"},  // min = max steps freely
      {5, 5, "5", Qt::Key_Up, "5"},                                     // stepped to 6, then the maximum applies
  };
  for (const Case& c : cases) {
    Fixture f;
    f.edit->SetNumbersOnly(true);
    f.edit->SetMaxValue(c.max);
    f.edit->SetMinValue(c.min);
    // The text abc is not a number and counts as 0 here, so Up gives 1.
    f.edit->SetText(c.start);
    f.Focus();
    QTest::keyClick(f.edit->EditControl(), c.key);
    EXPECT_EQ(f.Shown(), c.expected) << c.min << " " << c.max << " " << c.start.toStdString();
  }
}

// The value being set gives way, so the minimum never ends up above the maximum: 5 is raised to
// the minimum 10, and 20 is lowered to the maximum 10. The first SetMinValue(10) is taken as it
// is, since no maximum was set yet.
TEST(EditBoxTest, MinimumAndMaximumSettersKeepTheirOrder) {
  TNorvaEdit edit;
  edit.SetMinValue(10);
  edit.SetMaxValue(5);
  EXPECT_EQ(edit.MaxValue(), 10);
  edit.SetMinValue(20);
  EXPECT_EQ(edit.MinValue(), 10);
}

TEST(EditBoxTest, VetoBlocksTypingAndDeleteUntilAllowedOncePerFocusPeriod) {
  Fixture f;
  int asked = 0;
  bool answer = false;
  f.edit->SetOnChanging([&](QObject* sender, bool& allowed) {
    EXPECT_EQ(sender, f.edit);
    ++asked;
    allowed = answer;
  });
  f.edit->SetText("abc");
  f.Focus();
  f.Type("x");
  // Home only moves the caret and does not ask, so asked reaches 2: once for x, once for Delete.
  // It also puts the caret in front, which is why y and z later land before abc.
  QTest::keyClick(f.edit->EditControl(), Qt::Key_Home);
  QTest::keyClick(f.edit->EditControl(), Qt::Key_Delete);
  EXPECT_EQ(f.Shown(), "abc");
  EXPECT_EQ(asked, 2);
  answer = true;
  f.Type("y");
  f.Type("z");
  EXPECT_EQ(f.Shown(), "yzabc");
  EXPECT_EQ(asked, 3);  // allowed once: not asked again in this focus period
  f.Leave();
  answer = false;
  f.Focus();
  f.Type("q");
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(f.Shown(), "yzabc");
}

TEST(EditBoxTest, EscapeRestoresTheTextBeforeTheFirstEditAndStaysInTheBox) {
  struct Window : QWidget {
    int escapes = 0;
    // A key that the focused edit ignores travels on to its parent, so this counter would rise if
    // the box let Escape through.
    void keyPressEvent(QKeyEvent* e) override {
      if (e->key() == Qt::Key_Escape) ++escapes;
    }
  } window;
  auto* edit = new TNorvaEdit(&window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
  edit->SetText("before");
  edit->EditControl()->setFocus();
  QTest::keyClick(edit->EditControl(), Qt::Key_Escape);  // no user edit yet: nothing changes
  EXPECT_EQ(edit->Text(), "before");
  QTest::keyClick(edit->EditControl(), Qt::Key_End);
  QTest::keyClicks(edit->EditControl(), "123");
  // The restore point is the text before the first of these edits, so Escape goes back past both
  // 123 and this replacement.
  edit->SetTextEx("typed over");  // undoable: also a user edit
  QTest::keyClick(edit->EditControl(), Qt::Key_Escape);
  EXPECT_EQ(edit->Text(), "before");
  EXPECT_EQ(window.escapes, 0);
}

TEST(EditBoxTest, PlaceholderShowsOnlyWhileEmptyAndUnfocused) {
  Fixture f;
  f.edit->setFont(test::Tahoma(13));
  f.edit->SetInlineText("HHHH");
  f.edit->SetInlineFontColor(RgbToWindows(0xFF0000));
  auto grab = [&] { return f.edit->EditControl()->grab().toImage(); };
  TNorvaInternalEdit* inner = f.edit->EditControl();
  f.Leave();
  EXPECT_TRUE(inner->ShowsInlineText());
  EXPECT_TRUE(test::HasPixel(grab(), QRect(0, 0, 60, inner->height()), 0xFFFF0000u));
  f.Focus();
  EXPECT_FALSE(inner->ShowsInlineText());
  EXPECT_FALSE(test::HasPixel(grab(), QRect(0, 0, 60, inner->height()), 0xFFFF0000u));
  f.Leave();
  f.edit->SetText("x");
  EXPECT_FALSE(inner->ShowsInlineText());
  EXPECT_FALSE(test::HasPixel(grab(), QRect(0, 0, 60, inner->height()), 0xFFFF0000u));
}

TEST(EditBoxTest, FrameHasPresetBorderAndSmoothedCorners) {
  for (bool enabled : {true, false}) {
    TNorvaEdit edit;
    edit.resize(220, 34);
    edit.setEnabled(enabled);
    const QImage face = edit.Render();
    const QRgb border = test::Rgb(enabled ? 13010179 : 16378059);
    EXPECT_EQ(test::Opaque(face.pixel(110, 0)), border);
    EXPECT_EQ(test::Opaque(face.pixel(0, 17)), border);
    EXPECT_EQ(test::Opaque(face.pixel(110, 17)), 0xFFFFFFFFu);
    // (0,0): 5 of its 9 samples count as the centre (outside), 3 are border, (1,1) is face.
    const QColor b = style::FromWindowsColor(enabled ? 13010179 : 16378059);
    // A red of 3, for example, gives (8 * 3 + 255) / 9 = 31; the five outside samples and the
    // three border samples make up the 8.
    EXPECT_EQ(qRed(face.pixel(0, 0)), (8 * b.red() + 255) / 9);
    EXPECT_EQ(qBlue(face.pixel(0, 0)), (8 * b.blue() + 255) / 9);
  }
}

TEST(EditBoxTest, InnerEditIsLaidOutInsideTheFrame) {
  TNorvaEdit edit;
  edit.setFont(test::Tahoma(13));
  // A hidden widget gets its resize events only when it is shown; showing it first makes the later
  // resizes lay out the inner edit at once.
  edit.show();
  edit.resize(220, 34);
  const int cell = QFontMetrics(edit.font()).height();
  // The inner edit leaves 4 columns on the left and 6 on the right, 220 - 10 = 210. At a width of
  // 8 this would be -2 and is held at 0.
  EXPECT_EQ(edit.EditControl()->geometry(), QRect(4, (34 - cell) / 2, 210, cell));
  edit.resize(8, 34);
  EXPECT_EQ(edit.EditControl()->width(), 0);
  edit.resize(100, cell);  // too low: the inner edit keeps one pixel to the bottom edge
  // QRect::bottom() is top + height - 1, so rows cell - 2 and cell - 1 of the box stay free below
  // the inner edit.
  EXPECT_EQ(edit.EditControl()->geometry().bottom(), cell - 3);
}

}  // namespace
}  // namespace tolvex::controls
