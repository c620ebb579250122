// Tolvex: the crash-report sender started by a product's exception catcher.
#include "host/log.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
  tolvex::host::InitializeLogging();
  QCoreApplication app(argc, argv);
  return 0;
}
