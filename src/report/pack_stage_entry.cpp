// The entry of the module "tolvex_pack.so": the extra data and the archive only, so the
// silent program can have them ready while the upload's libraries are still loading.
#include "report/send_stage.h"

extern "C" __attribute__((visibility("default"))) const tolvex::report::IPackStage* TolvexPackStage() {
  return &tolvex::report::LinkedPackStage();
}
