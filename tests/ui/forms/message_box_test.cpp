// The message box: where each button set puts its buttons, the captions it takes from
// the language section, the results of every way of closing it, the keyboard, the message
// text rules and the count-down.
#include "ui/forms/message_box.h"
#include "ui/forms/input_protector.h"

#include "support/env_guard.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/label.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/style/product_folder.h"
#include "ui/controls/system_button.h"
#include "ui/forms/front_checker.h"
#include "ui/forms/popup_hit_test.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tolvex::forms {
namespace {

using controls::TZqButton;

// Qt keeps references to argc and argv for as long as the application object lives, so they are
// static. The object is created on first use, shared by all tests and not deleted.
QApplication& App() {
  static int argc = 1;
  static char name[] = "message_box_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The shipped language files in a locale, with settings-store access off.
class MessageBoxTest : public ::testing::Test {
 protected:
  // The locale is set in the initialiser list, before the body calls App(), so even the first
  // application object is created under it.
  MessageBoxTest() : lc_all_("LC_ALL", "en_US.UTF-8") {
    App();
    style::SetProductFolder(QStringLiteral(TOLVEX_PRODUCT_DIR));
    SetDisableMessageBoxSettingsStore(true);
    // These cases press buttons the moment the box shows (the protection has tests of its own).
    SetInputProtectionTime(0);
  }
  // Puts back the process-wide product folder and protection time; the locale returns afterwards,
  // when the lc_all_ member is destroyed.
  ~MessageBoxTest() override {
    style::SetProductFolder(QString());
    SetInputProtectionTime(kInputProtectionMs);
  }
  test::EnvGuard lc_all_;
};

// A shown, initialised box of the set (not modal).
std::unique_ptr<TaMessageBox> ShownBox(int set, const QString& text = QStringLiteral("Message")) {
  // Init has to come before show, since it chooses the buttons, captions and size the tests look
  // at. The caller owns the box and closes it by letting the pointer go.
  auto box = std::make_unique<TaMessageBox>();
  box->Init(set, text, QString(), QString(), QString(), QString(), {}, TMessageButtonType::mbtNone, false, {}, nullptr);
  box->show();
  return box;
}

struct Placed {
  QString name;
  int left;
  int width;
};
// Positions are relative to each button's parent, and the order is the tab order, which need not
// be left to right.
std::vector<Placed> Layout(const TaMessageBox& box) {
  std::vector<Placed> out;
  for (TZqButton* b : box.VisibleButtonsInTabOrder()) out.push_back({b->objectName(), b->x(), b->width()});
  return out;
}

TEST_F(MessageBoxTest, EachSetShowsItsButtonsWhereTheLayoutRulePutsThem) {
  {
    auto box = ShownBox(0);
    ASSERT_EQ(box->width(), 500);
    const auto placed = Layout(*box);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].name, "btnMessageBoxOK");
    EXPECT_EQ(placed[0].width, 150);
    // A single button is centred: (500 - 150) / 2 = 175.
    EXPECT_EQ(placed[0].left, (500 - 150) / 2);
  }
  {
    auto box = ShownBox(1);
    TZqButton* no = box->btnMessageBoxNo();
    TZqButton* yes = box->btnMessageBoxYes();
    EXPECT_EQ(no->width(), 150);  // (500 - 10 - 70) / 2 = 210, capped
    // The pair is set from the right: No ends at 465, 35 from the edge, and with its width of 150
    // starts at 315; Yes ends 10 before that, at 305.
    EXPECT_EQ(no->x() + no->width(), 500 - 35);
    EXPECT_EQ(yes->x() + yes->width(), no->x() - 10);
    EXPECT_FALSE(box->btnMessageBoxOK()->isVisible());
    EXPECT_FALSE(box->FourExists());
  }
  {
    auto box = ShownBox(12);
    EXPECT_TRUE(box->FourExists());
    TZqButton* ok = box->btnMessageBoxOK();
    TZqButton* four = box->btnMessageBoxFour();
    // The 100 taken off is two margins of 35 and three gaps of 10; a quarter of the remaining 400,
    // times 0.9, is 90.
    const int w = static_cast<int>((500 - 100) / 4 * 0.9);  // 90, fitted to the caption
    // At least, not exactly: a caption that needs more room makes its button wider.
    EXPECT_GE(ok->width(), w);
    EXPECT_GE(four->width(), w);
    EXPECT_EQ(ok->x(), 35);
    EXPECT_EQ(four->x(), ok->x() + ok->width() + 10);
    EXPECT_EQ(box->btnMessageBoxNo()->x() + box->btnMessageBoxNo()->width(), 500 - 35);
  }
  {
    auto box = ShownBox(15);
    EXPECT_EQ(box->width(), 550);
    // The wider box keeps the right margin of 35, so No ends at 515 instead of 465.
    EXPECT_EQ(box->btnMessageBoxNo()->x() + box->btnMessageBoxNo()->width(), 550 - 35);
  }
}

TEST_F(MessageBoxTest, SetsTakeTheirCaptionsFromTheLanguageSection) {
  const struct {
    // All four captions are compared, including those of buttons the set hides, which keep their
    // defaults. Set 0 shows only OK, yet the others still read "Yes", "No" and "Four". "Four"
    // stays the same in German, so it does not come from the language file.
    int set;
    const char* locale;
    const char* ok;
    const char* yes;
    const char* no;
    const char* four;
  } cases[] = {
      {0, "en_US.UTF-8", "OK", "Yes", "No", "Four"},
      {7, "en_US.UTF-8", "OK", "Yes", "Review", "Four"},
      {9, "en_US.UTF-8", "OK", "OK", "Cancel", "Four"},
      {10, "en_US.UTF-8", "OK", "OK", "Say thanks", "Four"},
      {11, "en_US.UTF-8", "OK", "Skip", "Cancel", "Four"},
      {12, "en_US.UTF-8", "Yes to all", "Yes", "No", "No to all"},
      {14, "en_US.UTF-8", "OK", "Restart now", "On program close", "Four"},
      {16, "en_US.UTF-8", "Continue anyways", "Yes", "No", "Four"},
      {13, "de_DE.UTF-8", "OK", "Ja", "Nein", "Four"},
      {12, "de_DE.UTF-8", "Ja f\u00fcr alle", "Ja", "Nein", "Nein f\u00fcr alle"},
  };
  for (const auto& c : cases) {
    // Must be in force before the box is created, so that the box finds its language by it. Being
    // declared first, it is also undone last, after the box is gone.
    test::EnvGuard locale("LC_ALL", c.locale);
    auto box = ShownBox(c.set);
    const QString what = QStringLiteral("set %1 in %2").arg(c.set).arg(QLatin1String(c.locale));
    EXPECT_EQ(box->btnMessageBoxOK()->Caption(), QString::fromUtf8(c.ok)) << what.toStdString();
    EXPECT_EQ(box->btnMessageBoxYes()->Caption(), QString::fromUtf8(c.yes)) << what.toStdString();
    EXPECT_EQ(box->btnMessageBoxNo()->Caption(), QString::fromUtf8(c.no)) << what.toStdString();
    EXPECT_EQ(box->btnMessageBoxFour()->Caption(), QString::fromUtf8(c.four)) << what.toStdString();
  }
}

// Shows the box modally and lets `act` close it from inside the modal loop. A box that
// `act` left open is closed after 10 s and gives -1.
int RunModal(TaMessageBox& box, std::function<void(TaMessageBox&)> act) {
  // Tells a forced close from a real one: both end the modal loop, but only the 10-second timer
  // sets this.
  bool left_open = false;
  // Queued before ShowModal, which blocks; the action runs once the modal loop handles events.
  // With the box as context, Qt drops both timers if the box is destroyed first.
  QTimer::singleShot(0, &box, [&box, act] { act(box); });
  QTimer::singleShot(10000, &box, [&box, &left_open] {
    left_open = true;
    box.close();
  });
  const int result = box.ShowModal();
  // -1 is not the result of any way of closing, so a box left open cannot pass for one closed with
  // 0.
  return left_open ? -1 : result;
}

TEST_F(MessageBoxTest, EveryWayOfClosingGivesItsResult) {
  // Turns a pointer to one of the button getters into an action that clicks that button; the
  // getter is called only when the box exists.
  const auto click = [](TZqButton* (TaMessageBox::*button)() const) {
    return [button](TaMessageBox& box) { QTest::mouseClick((box.*button)(), Qt::LeftButton); };
  };
  // Yes gives 1, No 2, the fourth button 4, and closing without a button 0. OK depends on the set:
  // 2 when it stands alone, 3 beside the fourth button. A ticked check box adds 256 to whichever
  // result applies, so Yes becomes 257 and the close button 256.
  const struct {
    const char* what;
    int set;
    bool check_box;
    std::function<void(TaMessageBox&)> act;
    int expected;
  } cases[] = {
      {"Yes", 1, false, click(&TaMessageBox::btnMessageBoxYes), 1},
      {"No", 1, false, click(&TaMessageBox::btnMessageBoxNo), 2},
      {"OK alone", 0, false, click(&TaMessageBox::btnMessageBoxOK), 2},
      {"OK beside the fourth", 12, false, click(&TaMessageBox::btnMessageBoxOK), 3},
      {"the fourth", 12, false, click(&TaMessageBox::btnMessageBoxFour), 4},
      {"the close button", 1, false, [](TaMessageBox& box) { QTest::mouseClick(box.sbClose(), Qt::LeftButton); }, 0},
      {"Escape", 1, false,
       [](TaMessageBox& box) {
         // The key goes to the focused widget, as a real key press would, so the box must handle
         // Escape even when a button has the focus; without a focused widget the box gets it
         // directly.
         QWidget* focused = QApplication::focusWidget();
         QTest::keyClick(focused ? focused : &box, Qt::Key_Escape);
       },
       0},
      {"Yes with the box ticked", 1, true,
       [](TaMessageBox& box) {
         box.chkDisableMessage()->SetChecked(true);
         QTest::mouseClick(box.btnMessageBoxYes(), Qt::LeftButton);
       },
       1 | 256},
      {"the close button with the box ticked", 0, true,
       [](TaMessageBox& box) {
         box.chkDisableMessage()->SetChecked(true);
         box.close();
       },
       256},
      {"Yes with the box shown but not ticked", 1, true, click(&TaMessageBox::btnMessageBoxYes), 1},
  };
  for (const auto& c : cases) {
    // A fresh box for each case, so no tick or result carries over from the one before.
    TaMessageBox box;
    box.Init(c.set, QStringLiteral("Message"), QString(), QString(), QString(), QString(), {},
             TMessageButtonType::mbtNone, c.check_box, {}, nullptr);
    EXPECT_EQ(RunModal(box, c.act), c.expected) << c.what;
  }
}

TEST_F(MessageBoxTest, FocusStartsOnTheFirstVisibleButtonAndEnterPressesIt) {
  // With mbtNone the first visible button in tab order gets the focus, which in set 1 is No and
  // not Yes. The expected results are those the focused button gives on a click, so they show that
  // Enter pressed that same button.
  const struct {
    int set;
    TMessageButtonType default_button;
    const char* focused;
    int expected;
  } cases[] = {
      {0, TMessageButtonType::mbtNone, "btnMessageBoxOK", 2},
      {1, TMessageButtonType::mbtNone, "btnMessageBoxNo", 2},
      {1, TMessageButtonType::mbtYes, "btnMessageBoxYes", 1},
      {12, TMessageButtonType::mbtNone, "btnMessageBoxOK", 3},
  };
  for (const auto& c : cases) {
    TaMessageBox box;
    box.Init(c.set, QStringLiteral("Message"), QString(), QString(), QString(), QString(), {}, c.default_button, false,
             {}, nullptr);
    QString focused;
    const int result = RunModal(box, [&focused](TaMessageBox& b) {
      b.activateWindow();
      // Qt reports no focus widget while none of the application's windows is active, so the box
      // is made active before it is asked for.
      QApplication::setActiveWindow(&b);
      QWidget* widget = QApplication::focusWidget();
      focused = widget ? widget->objectName() : QString();
      QTest::keyClick(widget ? widget : &b, Qt::Key_Return);
    });
    // The name was noted before the key press, because the focus may be gone once the box has
    // closed.
    EXPECT_EQ(focused, QLatin1String(c.focused)) << c.set;
    EXPECT_EQ(result, c.expected) << c.set;
  }
}

TEST_F(MessageBoxTest, TheTitleStripDragsTheBoxAndNoEdgeResizesIt) {
  auto box = ShownBox(0);
  box->move(-700, -400);  // a monitor left of and above the primary one
  // HitTest takes screen positions, so each point is shifted by the box's corner. With the corner
  // at (-700, -400), the point (100, 20) is passed as (-600, -380), and negative coordinates must
  // survive the conversion.
  const QPoint origin = box->frameGeometry().topLeft();
  // Rows 38 and 39 mark the lower end of the strip: the first still drags, the second does not.
  // The bottom right corner must be plain client area too, or the box could be resized there.
  const struct {
    QPoint at;
    int expected;
  } cases[] = {
      {{100, 20}, HTCAPTION}, {{100, 38}, HTCAPTION},
      {{100, 1}, HTCLIENT},   {{1, 20}, HTCLIENT},  // the outermost row and column
      {{100, 39}, HTCLIENT},  {{box->width() - 1, box->height() - 1}, HTCLIENT},
  };
  for (const auto& c : cases) EXPECT_EQ(box->HitTest(origin + c.at), c.expected) << c.at.x() << "," << c.at.y();
}

TEST_F(MessageBoxTest, ALinkInTheMessageGoesToTheBoxsLinkHandler) {
  TaMessageBox box;
  QStringList links;
  QObject* sender = nullptr;
  box.Init(
      0, QStringLiteral("Please contact our [url=cc]customer support[/url] today."), QString(), QString(), QString(),
      QString(), {}, TMessageButtonType::mbtNone, false,
      [&](QObject* s, const QString& link) {
        sender = s;
        links << link;
      },
      nullptr);
  box.show();
  // The link is clicked by its place on the screen, so the window has to be shown and laid out
  // before positions are asked for.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  controls::TSRichEdit* text = box.reMessageText();
  // Fatal, because the next line takes the first link without checking.
  ASSERT_EQ(text->Links().Count(), 1);
  const controls::TLinkInfo& link = *text->Links().At(0);
  // Two characters into the link, and then a few pixels right and down, so that the click lands
  // well inside the text and not on its border.
  const QPoint a = text->CharToPos(link.posLink + 2);
  const QPoint over(a.x() + 2, a.y() + 6);
  QTest::mouseMove(text->viewport(), over);
  QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, over);
  EXPECT_EQ(links, QStringList{QStringLiteral("cc")});
  // The handler is told of the box itself and not of the text control in which the click happened.
  EXPECT_EQ(sender, &box);
  EXPECT_TRUE(box.isVisible());  // a link does not close the box
}

TEST_F(MessageBoxTest, MessageTextIsLookedUpAndFormattedOnlyWhenItCanBe) {
  TaMessageBox box;
  // An identifier the section does not hold is shown as it stands.
  box.SetMessageText(QStringLiteral("msgNoSuchMessage"));
  EXPECT_EQ(box.MessageText(), QStringLiteral("msgNoSuchMessage"));
  box.SetMessageText(QStringLiteral("msgSkip"));  // a text of the section
  EXPECT_EQ(box.MessageText(), QStringLiteral("Skip"));
  // Without arguments the text is not formatted, so a literal "%s" survives.
  box.SetMessageText(QStringLiteral("Failed (%s)"));  // no arguments
  EXPECT_EQ(box.MessageText(), QStringLiteral("Failed (%s)"));
  // The arguments have to be assigned before the text, since SetMessageText does the formatting;
  // they stay in force until the next assignment.
  box.AssignMessageArgs({"disk full"});
  box.SetMessageText(QStringLiteral("Sent (%s)"));
  EXPECT_EQ(box.MessageText(), QStringLiteral("Sent (disk full)"));
  // Two arguments for three placeholders: the text must stay whole rather than come out half
  // filled.
  box.AssignMessageArgs({"a", "b"});
  box.SetMessageText(QStringLiteral("%s %s %s"));  // does not fit: unformatted
  EXPECT_EQ(box.MessageText(), QStringLiteral("%s %s %s"));
}

TEST_F(MessageBoxTest, TheBoxGrowsWithItsMessageAndWithALongCaption) {
  auto short_box = ShownBox(0, QStringLiteral("One line."));
  // 27 characters repeated 30 times make 810, enough to wrap over several lines in a box of the
  // usual width.
  auto long_box = ShownBox(0, QString(QStringLiteral("A long message that wraps. ")).repeated(30));
  EXPECT_GT(long_box->height(), short_box->height() + 40);
  // The offset is measured within the button's parent, so a taller message must leave it at 34.
  EXPECT_EQ(long_box->btnMessageBoxOK()->y(), 34);

  TaMessageBox box;
  box.Init(0, QStringLiteral("Message"), QString(QStringLiteral("A very long product name ")).repeated(4), QString(),
           QString(), QString(), {}, TMessageButtonType::mbtNone, false, {}, nullptr);
  box.show();
  // The caption of 100 characters needs more than the usual 500 pixels, so the box has to widen.
  EXPECT_GT(box.width(), 500);
  // The close button follows the caption with a gap of 3 pixels.
  EXPECT_EQ(box.sbClose()->x() - box.labCaption()->x(), box.labCaption()->width() + 3);
}

TEST_F(MessageBoxTest, CountDownCountsPastZeroAndPressesYesOnTheTwentiethStep) {
  TaMessageBox box;
  TMessageBoxTimerData timer;
  timer.Interval = 1000000;  // the test steps it by hand
  timer.StepsNumber = 5;
  timer.MessageId = QStringLiteral("msgClosingIn");
  // Stored before Init, so the text is there whenever the count-down looks it up by its
  // identifier.
  box.Lang()->SetMessage(timer.MessageId, QStringLiteral("Closing in %d"));
  box.Init(1, QStringLiteral("Message"), QString(), QString(), QString(), QString(), {}, TMessageButtonType::mbtNone,
           false, {}, &timer);
  box.show();
  // The tag starts at 1 and goes up with each step. The number shown is the step count less the
  // tag: 5 - 1 = 4 on the first step and 5 - 20 = -15 on the twentieth.
  EXPECT_EQ(box.TimerTag(), 1);
  QStringList shown;
  for (int i = 0; i < 20 && box.isVisible(); ++i) {
    box.TimerTick();
    // "Closing in " has 11 characters, so what is left is the number alone.
    shown << box.MessageText().mid(11);
  }
  EXPECT_EQ(shown.mid(0, 6), (QStringList{"4", "3", "2", "1", "0", "-1"}));
  // The loop also stops when the box closes, so 20 entries show that it did not close early.
  EXPECT_EQ(shown.size(), 20);
  EXPECT_EQ(shown.last(), QStringLiteral("-15"));
  EXPECT_FALSE(box.isVisible());
  EXPECT_FALSE(box.TimerActive());
  // 1 is the result of Yes, the same as for a click on it.
  EXPECT_EQ(box.ResultStatus(), 1);
}

TEST_F(MessageBoxTest, ACountDownWhoseIdHasNoLanguageTextShowsAnEmptyMessage) {
  TaMessageBox box;
  TMessageBoxTimerData timer;
  timer.Interval = 1000000;  // the test steps it by hand
  timer.StepsNumber = 5;
  // The identifier has a "%d" of its own: if it were taken as the text, the message would end in 4
  // after the first step instead of being empty.
  timer.MessageId = QStringLiteral("msgNoSuchCountDown %d");
  box.Init(1, QStringLiteral("Message"), QString(), QString(), QString(), QString(), {}, TMessageButtonType::mbtNone,
           false, {}, &timer);
  box.show();
  box.TimerTick();
  EXPECT_EQ(box.MessageText(), QString()) << "the id itself is not formatted";
  EXPECT_TRUE(box.reMessageText()->document()->isEmpty());
  // The step counts even though there was no text to show: the tag went from 1 to 2.
  EXPECT_EQ(box.TimerTag(), 2);
}

TEST_F(MessageBoxTest, ACountDownOfOneStepPressesOkAfterOneInterval) {
  // Set 1 hides OK, but the count-down presses it all the same: 2 is what OK gives in a set
  // without the fourth button, while Yes would give 1.
  for (const auto& [set, expected] : {std::pair{0, 2}, std::pair{1, 2}}) {
    TaMessageBox box;
    TMessageBoxTimerData timer;
    // Here the real timer runs, unlike in the tests that step by hand, so the interval is short.
    timer.Interval = 20;
    timer.StepsNumber = 1;
    timer.MessageId = QStringLiteral("Closing in %d");
    box.Init(set, QStringLiteral("Message"), QString(), QString(), QString(), QString(), {},
             TMessageButtonType::mbtNone, false, {}, &timer);
    // A count-down of one step starts at 0 and not at 1, so its first tick already presses the
    // button.
    EXPECT_EQ(box.TimerTag(), 0);
    QTimer::singleShot(10000, &box, [&box] { box.close(); });
    EXPECT_EQ(box.ShowModal(), expected) << set;
    // The box closes on its only step, so the count-down text does not replace the message.
    EXPECT_EQ(box.MessageText(), QStringLiteral("Message"));
  }
}

TEST_F(MessageBoxTest, ABringToFrontIntervalStartsAFrontCheckerThatEndsWithTheBox) {
  TaMessageBox plain;
  EXPECT_EQ(plain.FrontChecker(), nullptr);
  // The second argument is in seconds: 60 becomes an interval of 60000 milliseconds.
  auto box = std::make_unique<TaMessageBox>(nullptr, 60);
  ASSERT_NE(box->FrontChecker(), nullptr);
  EXPECT_TRUE(box->FrontChecker()->IsActive());
  EXPECT_EQ(box->FrontChecker()->IntervalMs(), 60000);
  // Destroys the box while its checker is still active; a checker that did not end with it would
  // show up as a hang or a crash here.
  box.reset();
}

TEST_F(MessageBoxTest, ShowMessageBoxReturnsTheResultOfTheOkOnlyBox) {
  // ShowMessageBox blocks and does not hand out its box, so the click is queued first and finds
  // the box as the active modal widget.
  QTimer::singleShot(50, [] {
    if (auto* box = qobject_cast<TaMessageBox*>(QApplication::activeModalWidget()))
      QTest::mouseClick(box->btnMessageBoxOK(), Qt::LeftButton);
  });
  // If the click missed, closing the box gives 0 and the test fails instead of hanging. Once no
  // modal window is open, this timer does nothing.
  QTimer::singleShot(10000, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  EXPECT_EQ(ShowMessageBox(QStringLiteral("The report successfully sent."), 0, QString()), 2);
}

}  // namespace
}  // namespace tolvex::forms
