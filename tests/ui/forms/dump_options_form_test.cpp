// The report dialog's logic on Qt's offscreen platform: its texts, the language warning,
// the keyboard order, and the states from "Send now" to the outcome, with a stand-in
// request handler in place of the pipeline and a recording message box.
#include "ui/forms/dump_options_form.h"
#include "lang/lang_files.h"
#include "support/env_guard.h"
#include "support/registry_fixture.h"
#include "support/temp_dir.h"
#include "support/url_catcher.h"
#include "ui/controls/draw_text.h"
#include "ui/controls/edit_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/label.h"
#include "ui/controls/panel.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/style/product_folder.h"
#include "ui/controls/system_button.h"
#include "ui/forms/input_protector.h"
#include "ui/forms/open_url.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tolvex::forms {
namespace {

// Runs events until `done` or 10 s have passed.
template <typename F>
bool WaitFor(F done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(5);
  }
  return done();
}

class DumpOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", "en_US.UTF-8");
    style::SetProductFolder(QStringLiteral(TOLVEX_PRODUCT_DIR "/"));
    report_.ExeName = "/opt/norva/bin/scanner";
    report_.ExCode = 0xC0000005u;
    // These cases press keys the moment the dialog shows (the protection has tests of its own).
    SetInputProtectionTime(0);
  }
  void TearDown() override {
    style::SetProductFolder(QString());
    SetInputProtectionTime(kInputProtectionMs);
  }

  // A dialog whose message box records its texts; `handler` stands for the pipeline.
  std::unique_ptr<TfrmDumpOptions> MakeDialog(TNotifyEvent handler) {
    auto dialog = std::make_unique<TfrmDumpOptions>();
    dialog->SetReportData(&report_);
    dialog->SetOnReportSendRequest(std::move(handler));
    dialog->SetShowMessage([this](QWidget*, const QString& text) {
      boxes_ << text;
      return 2;
    });
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QApplication::processEvents();
    return dialog;
  }

  report::TReportData report_;
  QStringList boxes_;
};

TEST_F(DumpOptionsTest, TextsNameTheComponentAndTheCodeInUpperCaseHex) {
  auto dialog = MakeDialog({});
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Application terminated"));
  const QString text1 = dialog->Text(1)->toPlainText();
  EXPECT_TRUE(text1.contains(QStringLiteral("Crashed component: /opt/norva/bin/scanner"))) << text1.toStdString();
  EXPECT_TRUE(text1.contains(QStringLiteral("Error source: Exception code C0000005"))) << text1.toStdString();
  EXPECT_TRUE(dialog->Text(2)->toPlainText().startsWith(QStringLiteral("We're terribly sorry")));
  // The support link is a link the rich text knows, named by its topic.
  ASSERT_GT(dialog->Text(3)->Links().Count(), 0);
  EXPECT_TRUE(dialog->Text(3)->toPlainText().contains(QStringLiteral("customer support")));
  EXPECT_TRUE(dialog->ContentPanel()->isVisible());
  EXPECT_FALSE(dialog->ProgressPanel()->isVisible());
  EXPECT_FALSE(dialog->LanguageWarning()->isVisible());
}

TEST(DumpOptionsLanguages, WarningShowsOnlyForLanguagesTheCrashTeamDoesNotRead) {
  struct Case {
    const char* code;
    bool supported;
  };
  for (const Case& c :
       {Case{"en-us", true}, Case{"de-DE", true}, Case{"FR-fr", true}, Case{"it-it", true}, Case{"ru-ru", true},
        Case{"es-es", false}, Case{"nl-nl", false}, Case{"", false}, Case{"de", false}}) {
    EXPECT_EQ(IsSupportedMessageLanguage(QString::fromLatin1(c.code)), c.supported) << c.code;
  }
}

TEST_F(DumpOptionsTest, GermanLocaleGivesGermanTextsAndNoWarningWhileSpanishShowsTheWarning) {
  qputenv("LANG", "de_DE.UTF-8");
  {
    auto dialog = MakeDialog({});
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Anwendung beendet"));
    EXPECT_EQ(dialog->SendButton()->Caption(), QStringLiteral("Jetzt senden"));
    EXPECT_TRUE(dialog->Text(1)->toPlainText().contains(QStringLiteral("Ausnahmecode C0000005")));
    EXPECT_FALSE(dialog->LanguageWarning()->isVisible());
  }
  // A product that also ships Spanish texts: the UI is Spanish, which the crash team does not read.
  test::TempDir product;
  QDir().mkpath(product.Path() + "Languages");
  for (const char* code : {"en-us", "es-es"}) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVEX_PRODUCT_DIR "/Languages/en-us.lng"),
                            product.Path() + "Languages/" + code + ".lng"));
  }
  style::SetProductFolder(product.Path());
  qputenv("LANG", "es_ES.UTF-8");
  auto dialog = MakeDialog({});
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Application terminated"));
  EXPECT_TRUE(dialog->LanguageWarning()->isVisible());
}

// The bottom of the last line that holds any text in the rich text, descenders included
// (the texts end in a blank line on purpose; that one may fall outside).
qreal LastTextBottom(const controls::TSRichEdit& text) {
  QTextDocument* document = text.document();
  for (QTextBlock block = document->lastBlock(); block.isValid(); block = block.previous()) {
    const QTextLayout* layout = block.layout();
    for (int n = layout->lineCount() - 1; n >= 0; --n) {
      const QTextLine line = layout->lineAt(n);
      if (block.text().mid(line.textStart(), line.textLength()).trimmed().isEmpty()) continue;
      return document->documentLayout()->blockBoundingRect(block).top() + line.y() + line.ascent() + line.descent();
    }
  }
  return 0;
}

// The design's heights and widths are fixed: every shipped translation must fit them, the
// whole height of each line included, or the user reads half a sentence (the longer
// languages did not at first, and the crash facts' last line lost its descenders). The
// test runs again at a device pixel ratio of 2 (QT_SCALE_FACTOR=2).
TEST_F(DumpOptionsTest, EveryShippedLanguageFitsTheFixedDesign) {
  for (const char* lang : {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8"}) {
    qputenv("LANG", lang);
    auto dialog = MakeDialog({});
    for (int i = 1; i <= 3; ++i) {
      controls::TSRichEdit* text = dialog->Text(i);
      EXPECT_LE(LastTextBottom(*text), text->viewport()->height())
          << lang << " at ratio " << dialog->devicePixelRatioF() << ": text " << i << " needs " << LastTextBottom(*text)
          << " of " << text->viewport()->height() << " is cut off: " << text->toPlainText().toStdString();
    }
    for (const char* name : {"labEMEmail", "labEMMessage", "labNeedYourHelp", "labLangWarn"}) {
      const auto* label = dialog->findChild<controls::TLabel*>(QLatin1String(name));
      ASSERT_NE(label, nullptr) << name;
      // A wrapping label has its width to fill; the others are one line.
      const bool wraps = label->WordWrap();
      const QSize needed = controls::MeasureText(label, nullptr, label->Caption(), wraps ? label->width() : 0);
      EXPECT_LE(needed.width(), label->width() + 1)
          << lang << ": " << name << " is cut off: " << label->Caption().toStdString();
      EXPECT_LE(wraps ? needed.height() : QFontMetrics(label->font()).height(), label->height())
          << lang << ": " << name << " loses part of its lines: " << needed.height() << " "
          << QFontMetrics(label->font()).height() << " of " << label->height();
    }
  }
}

// The labels sit where the design puts them, whether they take the size of their text or
// the form gives them one (those are never measured, so their size is the form's alone).
TEST_F(DumpOptionsTest, LabelsKeepTheDesignsPlacesAndSizes) {
  struct Case {
    const char* name;
    QRect in_dialog;
  };
  const Case cases[] = {
      {"labNeedYourHelp", QRect(49, 74, 524, 32)}, {"labEMEmail", QRect(49, 284, 404, 25)},
      {"labEMMessage", QRect(49, 329, 624, 24)},   {"labLangWarn", QRect(50, 491, 482, 35)},
      {"labProgress", QRect(158, 222, 98, 18)},
  };
  auto dialog = MakeDialog({});
  for (const Case& c : cases) {
    const auto* label = dialog->findChild<controls::TLabel*>(QLatin1String(c.name));
    ASSERT_NE(label, nullptr) << c.name;
    const QRect at(label->mapTo(dialog.get(), QPoint(0, 0)), label->size());
    EXPECT_EQ(at, c.in_dialog) << c.name << " at " << at.x() << ", " << at.y() << " size " << at.width() << " x "
                               << at.height();
  }
}

TEST_F(DumpOptionsTest, FocusStartsOnSendAndTabGoesOnInVisualOrderToTheEmailThenTheDescription) {
  auto dialog = MakeDialog({});
  ASSERT_TRUE(WaitFor([&] { return dialog->SendButton()->hasFocus(); }));
  // From "Send now" the cycle starts again at the top: the close button, then the e-mail box.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog->CloseButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog->EMailBox()->EditControl());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a@b.example"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog->DescriptionBox());
  // Enter in the description is a new line, not "Send now".
  QTest::keyClicks(dialog->DescriptionBox(), QStringLiteral("one"));
  QTest::keyClick(dialog->DescriptionBox(), Qt::Key_Return);
  QTest::keyClicks(dialog->DescriptionBox(), QStringLiteral("two"));
  EXPECT_EQ(dialog->DescriptionBox()->toPlainText(), QStringLiteral("one\ntwo"));
  EXPECT_EQ(dialog->State(), TDumpOptionsState::Input);
}

TEST_F(DumpOptionsTest, EnterInTheEmailBoxPressesSendAndTheFieldsGoIntoTheReport) {
  std::atomic<int> calls{0};
  auto dialog = MakeDialog([&](TSendReportThread& worker) {
    ++calls;
    worker.SetSuccess();
  });
  dialog->DescriptionBox()->setPlainText(QStringLiteral("Grüße, Привет\nsecond line"));
  dialog->EMailBox()->EditControl()->setFocus();
  QTest::keyClicks(dialog->EMailBox()->EditControl(), QStringLiteral("anna@example.org"));
  QTest::keyClick(dialog->EMailBox()->EditControl(), Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return dialog->State() == TDumpOptionsState::Closed; }));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(QString::fromStdString(report_.EMail), QStringLiteral("anna@example.org"));
  EXPECT_EQ(QString::fromStdString(report_.Description), QStringLiteral("Grüße, Привет\nsecond line"));
  EXPECT_EQ(boxes_, QStringList{QStringLiteral("The report successfully sent. Thank you for your time.")});
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(DumpOptionsTest, EmptyFieldsAreSentEmptyAndAFailureShowsTheErrorText) {
  report_.EMail = "stale";
  auto dialog =
      MakeDialog([](TSendReportThread& worker) { worker.SetErrorMessage(QStringLiteral("Sending report failed")); });
  dialog->SendButton()->Click();
  EXPECT_EQ(dialog->State(), TDumpOptionsState::Sending);
  EXPECT_FALSE(dialog->SendButton()->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return dialog->State() == TDumpOptionsState::Closed; }));
  EXPECT_TRUE(report_.EMail.empty());
  EXPECT_TRUE(report_.Description.empty());
  EXPECT_EQ(boxes_, QStringList{QStringLiteral("An error occured during sending the report (Sending report failed).")});
}

// A failed report the pipeline kept to send later: the box says so after the error.
TEST_F(DumpOptionsTest, AReportKeptForLaterSaysItWillBeSentLater) {
  auto dialog = MakeDialog([](TSendReportThread& worker) {
    worker.SetErrorMessage(QStringLiteral("Sending report failed"));
    worker.ReportData()->KeptForLater = true;
  });
  dialog->SendButton()->Click();
  ASSERT_TRUE(WaitFor([&] { return dialog->State() == TDumpOptionsState::Closed; }));
  EXPECT_EQ(boxes_, QStringList{QStringLiteral("An error occured during sending the report (Sending report failed).\r\r"
                                               "The report could not be sent now. It is kept and will be sent "
                                               "automatically later.")});
}

TEST_F(DumpOptionsTest, CancelShowsCancellingTwiceHasNoEffectAndTheDialogClosesSilently) {
  std::atomic<bool> started{false};
  auto dialog = MakeDialog([&](TSendReportThread& worker) {
    started = true;
    while (!worker.GetCancelled()) QThread::msleep(5);
    worker.SetProgressText("Preparing report...");  // too late: "Cancelling..." stays
    worker.SetErrorMessage(QStringLiteral("Cancelled"));
  });
  dialog->SendButton()->Click();
  ASSERT_TRUE(WaitFor([&] { return started.load(); }));
  EXPECT_TRUE(dialog->ProgressPanel()->isVisible());
  EXPECT_FALSE(dialog->ContentPanel()->isVisible());
  EXPECT_TRUE(dialog->CancelButton()->isEnabled());
  dialog->CancelButton()->Click();
  EXPECT_EQ(dialog->State(), TDumpOptionsState::Cancelling);
  EXPECT_FALSE(dialog->CancelButton()->isEnabled());
  EXPECT_EQ(dialog->ProgressLabel()->Caption(), QStringLiteral("Cancelling..."));
  dialog->CancelClick();  // a second press reaches a disabled button: nothing more happens
  EXPECT_EQ(dialog->State(), TDumpOptionsState::Cancelling);
  ASSERT_TRUE(WaitFor([&] { return dialog->State() == TDumpOptionsState::Closed; }));
  EXPECT_TRUE(boxes_.isEmpty());
  EXPECT_EQ(dialog->ProgressLabel()->Caption(), QStringLiteral("Cancelling..."));
}

TEST_F(DumpOptionsTest, ClosingWhileSendingCancelsAndShowsNoOutcome) {
  std::atomic<bool> started{false};
  std::atomic<bool> saw_cancel{false};
  auto dialog = MakeDialog([&](TSendReportThread& worker) {
    started = true;
    for (int i = 0; i < 2000 && !worker.GetCancelled(); ++i) {
      worker.SetProgressText(QStringLiteral("working %1").arg(i).toStdString());  // queued to a dialog that closes
      QThread::msleep(2);
    }
    saw_cancel = worker.GetCancelled();
    worker.SetSuccess();  // even a late success is not shown for a closed dialog
  });
  dialog->SendButton()->Click();
  ASSERT_TRUE(WaitFor([&] { return started.load(); }));
  dialog->CloseButton()->Click();
  EXPECT_EQ(dialog->State(), TDumpOptionsState::Closed);
  dialog.reset();  // waits for the cancelled worker, which never waits for this thread
  EXPECT_TRUE(saw_cancel.load());
  QApplication::processEvents();
  EXPECT_TRUE(boxes_.isEmpty());
}

// The shipped English file with `values` put in its dialog section, at the size cap.
QString LanguageFileWith(const std::vector<std::pair<QString, QString>>& values) {
  QFile shipped(QStringLiteral(TOLVEX_PRODUCT_DIR "/Languages/en-us.lng"));
  if (!shipped.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = shipped.readAll();
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  QStringList lines = text.split(QStringLiteral("\r\n"));
  for (const auto& [name, value] : values)
    for (QString& line : lines)
      if (line.startsWith(name + u'=')) line = name + u'=' + value;
  return lines.join(QStringLiteral("\r\n"));
}

// A language file at the size cap whose dialog texts are nothing but markup, through the
// dialog's own path (the file, the language's conversions, the rich texts, their layout
// and a paint). Its own test entry bounds it in time: work that is not linear in the
// value's length takes minutes here, while each case shows in well under a second.
TEST_F(DumpOptionsTest, ALanguageFileAtTheSizeCapFullOfMarkupShowsTheDialog) {
  constexpr qsizetype kChars = (1024 * 1024 - 8192) / 2;  // UTF-16, the rest of the file fits
  const auto fill = [&](const QString& unit, QString value = QString()) {
    while (value.size() + unit.size() <= kChars / 2) value += unit;
    return value;
  };
  QString nested = QStringLiteral("[clr=255/b]");
  for (int i = 0; i < 3000; ++i) nested += QStringLiteral("[clr=1/i]");
  nested += QStringLiteral("deep");
  for (int i = 0; i < 3001; ++i) nested += QStringLiteral("[/clr]");
  const struct {
    const char* name;
    QString text2;
    QString text3;
    QString shown2;  // the start of the second text as shown
  } cases[] = {
      {"unclosed tags", fill(QStringLiteral("[url=a]")), fill(QStringLiteral("[clr=255/b]")),
       QStringLiteral("[url=a][url=a]")},
      {"runs and links", fill(QStringLiteral("[clr=255/i]r[/clr]")), fill(QStringLiteral("[url=k]l[/url][eol]")),
       QStringLiteral("rrr")},
      {"anchors and nesting", fill(QStringLiteral("<a href=x>a</a>"), nested), fill(QStringLiteral("%s[eol]")),
       QStringLiteral("deepaaa")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir product;
    QDir().mkpath(product.Path() + "Languages");
    const QByteArray bytes = test::Utf16LE(
        LanguageFileWith({{QStringLiteral("msgText2"), c.text2}, {QStringLiteral("msgText3"), c.text3}}), true);
    ASSERT_GT(bytes.size(), 1000 * 1000);
    ASSERT_LE(bytes.size(), 1024 * 1024);
    test::WriteFileBytes(product.Path() + "Languages/en-us.lng", bytes);
    style::SetProductFolder(product.Path());
    auto dialog = MakeDialog({});
    dialog->repaint();
    EXPECT_TRUE(dialog->Text(2)->toPlainText().startsWith(c.shown2))
        << dialog->Text(2)->toPlainText().left(40).toStdString();
  }
}

TEST_F(DumpOptionsTest, ClosedDuringTheModalLoopItReturnsOnlyOnceTheWorkerHasStopped) {
  std::atomic<bool> started{false};
  std::atomic<bool> ended{false};
  auto dialog = MakeDialog([&](TSendReportThread& worker) {
    started = true;
    while (!worker.GetCancelled()) QThread::msleep(2);
    ended = true;
  });
  dialog->hide();
  QTimer::singleShot(0, dialog.get(), [&] { dialog->SendButton()->Click(); });
  QTimer::singleShot(0, dialog.get(), [&] {
    WaitFor([&] { return started.load(); });
    dialog->CloseButton()->Click();
  });
  dialog->ShowModal();
  EXPECT_TRUE(ended.load()) << "the modal loop ended before the worker";
  EXPECT_EQ(dialog->State(), TDumpOptionsState::Closed);
  EXPECT_TRUE(boxes_.isEmpty());
}

// The session ends (a termination request) after "Send now": the report is finished
// first and no outcome is shown; one that takes too long is cancelled.
TEST_F(DumpOptionsTest, AnEndingSessionLetsTheReportFinishOrCancelsItAfterTheBound) {
  for (const bool in_time : {true, false}) {
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> saw_cancel{false};
    auto dialog = MakeDialog([&](TSendReportThread& worker) {
      started = true;
      while (!release && !worker.GetCancelled()) QThread::msleep(2);
      saw_cancel = worker.GetCancelled();
      if (!saw_cancel) worker.SetSuccess();
    });
    dialog->SendButton()->Click();
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    dialog->EndSession(in_time ? 60000 : 10);
    EXPECT_EQ(dialog->State(), TDumpOptionsState::Sending) << in_time;
    if (in_time) release = true;
    ASSERT_TRUE(WaitFor([&] { return dialog->State() == TDumpOptionsState::Closed; })) << in_time;
    EXPECT_EQ(saw_cancel.load(), !in_time);
    EXPECT_EQ(dialog->SendThread()->Success(), in_time);
    EXPECT_TRUE(boxes_.isEmpty()) << "no outcome is shown once the session ends";
  }
  auto idle = MakeDialog({});
  idle->EndSession();  // nothing sent yet: the dialog closes as with its close button
  EXPECT_EQ(idle->State(), TDumpOptionsState::Closed);
  EXPECT_EQ(idle->SendThread(), nullptr);
}

// The window system is gone: no event runs again, the wait for the worker is bounded.
TEST_F(DumpOptionsTest, WithoutADisplayTheWorkerIsWaitedForAndCancelledAfterTheBound) {
  for (const bool in_time : {true, false}) {
    std::atomic<bool> started{false};
    std::atomic<bool> saw_cancel{false};
    auto dialog = MakeDialog([&](TSendReportThread& worker) {
      started = true;
      for (int i = 0; (in_time ? i < 5 : true) && !worker.GetCancelled(); ++i) QThread::msleep(2);
      saw_cancel = worker.GetCancelled();
    });
    dialog->SendButton()->Click();
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    EXPECT_TRUE(dialog->FinishWithoutDisplay(in_time ? 60000 : 10, 60000)) << in_time;
    EXPECT_TRUE(dialog->SendThread()->isFinished() || dialog->SendThread()->WaitForExNR(0)) << in_time;
    EXPECT_EQ(saw_cancel.load(), !in_time);
  }
}

TEST_F(DumpOptionsTest, SupportLinkOpensTheRedirectAddressWithTheTopicCc) {
  test::TempDir machine;
  test::WriteFileBytes(machine.File(QStringLiteral("hklm.reg")),
                       test::LoggingOnRegistryText(
                           {{QStringLiteral("LinkRedirect"), QStringLiteral("https://links.example.invalid/?%s")}}));
  test::EnvGuard hklm{"NORVA_HKLM_FILE", machine.File(QStringLiteral("hklm.reg")).toStdString()};
  test::EnvGuard path{"PATH", machine.Path().toStdString()};  // no xdg-open, no x-www-browser
  ResetOpenUrlCachesForTest();
  test::UrlCatcher recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
  auto dialog = MakeDialog({});
  controls::TSRichEdit* text = dialog->Text(3);
  ASSERT_GT(text->Links().Count(), 0);
  const controls::TLinkInfo link = *text->Links().At(0);
  EXPECT_EQ(link.NameHyperlink, QStringLiteral("cc"));
  const QPoint on_link = text->CharToPos(link.posLink + 1) + QPoint(2, 5);
  QTest::mouseMove(text->viewport(), on_link);
  QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, on_link);
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(recorder.urls.size(), 1);
  const QString opened = recorder.urls[0].toString(QUrl::FullyEncoded);
  EXPECT_TRUE(opened.startsWith(QStringLiteral("https://links.example.invalid/?"))) << opened.toStdString();
  EXPECT_TRUE(opened.contains(QStringLiteral("l=en-us&t=cc"))) << opened.toStdString();
}

TEST_F(DumpOptionsTest, CloseButtonWithoutSendingStartsNoWorker) {
  auto dialog = MakeDialog([](TSendReportThread&) { ADD_FAILURE() << "nothing may be sent"; });
  dialog->CloseButton()->Click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->SendThread(), nullptr);
  EXPECT_EQ(dialog->State(), TDumpOptionsState::Closed);
}

}  // namespace
}  // namespace tolvex::forms
