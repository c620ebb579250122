// One language per window: without a product display name the caption bands of the report
// dialog and of its message box show the shipped language's own text.
#include "support/env_guard.h"
#include "ui/controls/label.h"
#include "ui/controls/style/product_folder.h"
#include "ui/controls/title_bar.h"
#include "ui/forms/dump_options_form.h"
#include "ui/forms/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace tolvex::forms {
namespace {

TEST(CaptionBand, SpeaksTheLanguageOfTheWindowInEveryShippedLanguage) {
  style::SetProductFolder(QStringLiteral(TOLVEX_PRODUCT_DIR "/"));
  test::EnvGuard lc_all{"LC_ALL", ""};
  test::EnvGuard lc_messages{"LC_MESSAGES", ""};
  SetDisableMessageBoxSettingsStore(true);
  struct Case {
    const char* locale;
    QString band;
  };
  const Case cases[] = {
      {"en_US.UTF-8", QStringLiteral("Application error - Something went wrong")},
      {"de_DE.UTF-8", QStringLiteral("Anwendungsfehler - Etwas ist schiefgelaufen")},
      {"fr_FR.UTF-8", QStringLiteral("Erreur de l'application - Un problème est survenu")},
      {"it_IT.UTF-8", QStringLiteral("Errore dell'applicazione - Si è verificato un problema")},
      {"ru_RU.UTF-8", QStringLiteral("Ошибка приложения - что-то пошло не так")},
      // No Spanish file: the fall-back is English, band and texts alike.
      {"es_ES.UTF-8", QStringLiteral("Application error - Something went wrong")},
  };
  for (const Case& c : cases) {
    test::EnvGuard lang{"LANG", c.locale};
    report::TReportData report;
    TfrmDumpOptions dialog;
    dialog.SetReportData(&report);
    dialog.show();
    QApplication::processEvents();
    auto* band = dialog.findChild<controls::TZqTitleBar*>(QStringLiteral("labCaption"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->Caption(), c.band) << c.locale;
    EXPECT_FALSE(dialog.LanguageWarning()->isVisible()) << c.locale;

    TaMessageBox box(&dialog);
    box.Init(0, QStringLiteral("Message"), QString(), QString(), QString(), QString(), {}, TMessageButtonType::mbtNone,
             false, {}, nullptr);
    EXPECT_EQ(box.labCaption()->Caption(), c.band) << c.locale;
    dialog.close();
  }
  SetDisableMessageBoxSettingsStore(false);
  style::SetProductFolder(QString());
}

}  // namespace
}  // namespace tolvex::forms
