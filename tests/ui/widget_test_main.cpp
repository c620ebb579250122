// The entry of the widget test programs: one QApplication (offscreen unless the test
// environment says otherwise) with the design fonts installed as the dialog program does
// it (fontconfig started on a pool thread while the application is made), then every test.
#include "ui/controls/fonts.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  tolvex::controls::PrepareFontConfiguration();
  QApplication app(argc, argv);
  tolvex::controls::InstallFontSubstitutions();
  return RUN_ALL_TESTS();
}
