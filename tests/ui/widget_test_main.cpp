// The entry of the widget test programs: one QApplication (offscreen unless the test
// environment says otherwise) with the design fonts installed as the dialog program does
// it (fontconfig and the registration begun on a pool thread while the accessibility
// bridge starts), then every test.
#include "ui/controls/accessible_parts.h"
#include "ui/controls/fonts.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tolvex::controls::PrepareFonts();
  tolvex::controls::StartAccessibilityBridge();
  tolvex::controls::InstallFontSubstitutions();
  return RUN_ALL_TESTS();
}
