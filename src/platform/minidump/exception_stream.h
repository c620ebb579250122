// The crash itself: the catcher's exception pointers record (tolvex_handoff.h) read from
// the stopped process, and the exception stream made from it. Nothing here raises: a
// record that cannot be read gives a dump without exception stream.
#pragma once

#include "platform/minidump/dump_context.h"

namespace tolvex::minidump {

// When the request names a record and it and the signal frame it points to can be read:
// sets dump.crash, gives the crashed thread the context of the faulting instruction (adding
// the thread when the stopper did not hold it) and moves it to the front, as readers show
// the first thread by default. Runs after CollectThreads.
void ReadCrashRecord(DumpContext& dump);
// Appends the exception stream when dump.crash is set. Runs after WriteThreadMemory.
void WriteExceptionStream(DumpContext& dump);

}  // namespace tolvex::minidump
