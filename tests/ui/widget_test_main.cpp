// The entry of the widget test programs: one QApplication (offscreen unless the test
// environment says otherwise) with the design fonts installed, then every test.
#include "ui/controls/fonts.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tolvex::controls::InstallFontSubstitutions();
  return RUN_ALL_TESTS();
}
