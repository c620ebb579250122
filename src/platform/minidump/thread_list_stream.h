// The threads of the dump: every thread the stopper holds, its registers as an AMD64
// context record and its stack memory, named by the thread list stream. Threads that
// end while they are read are left out; none of these steps raises.
#pragma once

#include "platform/minidump/dump_context.h"
#include "platform/minidump/thread_stopper.h"

namespace tolvex::minidump {

// Reads the registers of every stopped thread into dump.threads, in /proc order.
void CollectThreads(DumpContext& dump, const ThreadStopper& stopper);
// Chooses each thread's stack range: from just below its stack pointer up to the request's
// limit (larger for the crashed thread), inside the mapping that holds it.
void PlaceStacks(DumpContext& dump);
// Appends each thread's stack (filtered down to code and stack pointers when the dump type
// asks for it) and its context; fills dump.stacks, dump.contexts and the memory list.
// The stacks may be held back (their place in the file filled with zeros), for
// WriteHeldStacks.
void WriteThreadMemory(DumpContext& dump);
// Filters the stacks WriteThreadMemory held back and writes them in their places.
void WriteHeldStacks(DumpContext& dump);
// Appends the thread list stream for what WriteThreadMemory wrote.
void WriteThreadListStream(DumpContext& dump);

}  // namespace tolvex::minidump
