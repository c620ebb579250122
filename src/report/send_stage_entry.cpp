// The entry of the module "tolvex_send.so": the silent program finds the steps after the
// dump through it once the crashed process has ended.
#include "report/send_stage.h"

extern "C" __attribute__((visibility("default"))) const tolvex::report::ISendStage* TolvexSendStage() {
  return &tolvex::report::LinkedSendStage();
}
