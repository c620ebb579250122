// The programs that link the steps after the dump in (the dialog program, the tests).
#include "report/send_stage.h"

namespace tolvex::report {

const ISendStage& SendStage() { return LinkedSendStage(); }
void StartSendStage() {}

}  // namespace tolvex::report
