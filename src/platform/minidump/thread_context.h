// AMD64 thread contexts: from a stopped thread's ptrace registers, or from the
// ucontext_t the kernel handed to a signal handler (the state at the faulting
// instruction).
#pragma once

#include "platform/minidump/minidump_format.h"

#include <sys/types.h>
#include <sys/user.h>

namespace tolvex::minidump {

struct ThreadRegisters {
  user_regs_struct regs{};
  user_fpregs_struct fpregs{};
  bool has_fpregs = false;
};

// False when the thread is not in a ptrace stop (or is gone).
bool ReadThreadRegisters(pid_t tid, ThreadRegisters* out);

ContextAmd64 ContextFromRegisters(const ThreadRegisters& r);

// `gregs` are the 23 general registers of mcontext_t; `fxsave` the 512-byte FPU area
// or nullptr; `fallback` supplies the segment registers a signal frame does not hold.
ContextAmd64 ContextFromSignalFrame(const long long* gregs, const void* fxsave, const ThreadRegisters& fallback);

}  // namespace tolvex::minidump
