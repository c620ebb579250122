/*
 * Turns the registers of a stopped thread into the AMD64 context record of a minidump. Both
 * sources end in ContextFromRegisters, so the record is filled in one place; the signal frame path
 * first lays the frame's values over a copy of the ptrace registers. Floating point state is
 * optional, and its flag bit is set only when that state is present.
 */
#include "platform/minidump/thread_context.h"

#include <sys/ptrace.h>
#include <sys/ucontext.h>

#include <cstring>

namespace tolvex::minidump {

static_assert(sizeof(user_fpregs_struct) == 512, "the FXSAVE area");

bool ReadThreadRegisters(pid_t tid, ThreadRegisters* out) {
  if (::ptrace(PTRACE_GETREGS, tid, nullptr, &out->regs) != 0) return false;
  // Only the general registers are required: when this second request fails the thread is still
  // reported as read, just without floating point state.
  out->has_fpregs = ::ptrace(PTRACE_GETFPREGS, tid, nullptr, &out->fpregs) == 0;
  return true;
}

ContextAmd64 ContextFromRegisters(const ThreadRegisters& r) {
  ContextAmd64 c{};
  c.context_flags = kContextControl | kContextInteger | kContextSegments;
  const user_regs_struct& g = r.regs;
  c.cs = static_cast<uint16_t>(g.cs);
  c.ds = static_cast<uint16_t>(g.ds);
  c.es = static_cast<uint16_t>(g.es);
  c.fs = static_cast<uint16_t>(g.fs);
  c.gs = static_cast<uint16_t>(g.gs);
  c.ss = static_cast<uint16_t>(g.ss);
  c.eflags = static_cast<uint32_t>(g.eflags);
  c.rax = g.rax;
  c.rcx = g.rcx;
  c.rdx = g.rdx;
  c.rbx = g.rbx;
  c.rsp = g.rsp;
  c.rbp = g.rbp;
  c.rsi = g.rsi;
  c.rdi = g.rdi;
  c.r8 = g.r8;
  c.r9 = g.r9;
  c.r10 = g.r10;
  c.r11 = g.r11;
  c.r12 = g.r12;
  c.r13 = g.r13;
  c.r14 = g.r14;
  c.r15 = g.r15;
  c.rip = g.rip;
  if (r.has_fpregs) {
    c.context_flags |= kContextFloatingPoint;
    c.mx_csr = r.fpregs.mxcsr;
    std::memcpy(c.flt_save, &r.fpregs, sizeof c.flt_save);
  }
  return c;
}

ContextAmd64 ContextFromSignalFrame(const long long* gregs, const void* fxsave, const ThreadRegisters& fallback) {
  ThreadRegisters r = fallback;
  user_regs_struct& g = r.regs;
  g.r8 = gregs[REG_R8];
  g.r9 = gregs[REG_R9];
  g.r10 = gregs[REG_R10];
  g.r11 = gregs[REG_R11];
  g.r12 = gregs[REG_R12];
  g.r13 = gregs[REG_R13];
  g.r14 = gregs[REG_R14];
  g.r15 = gregs[REG_R15];
  g.rdi = gregs[REG_RDI];
  g.rsi = gregs[REG_RSI];
  g.rbp = gregs[REG_RBP];
  g.rbx = gregs[REG_RBX];
  g.rdx = gregs[REG_RDX];
  g.rax = gregs[REG_RAX];
  g.rcx = gregs[REG_RCX];
  g.rsp = gregs[REG_RSP];
  g.rip = gregs[REG_RIP];
  g.eflags = gregs[REG_EFL];
  // The mask keeps the lowest field: a packed 0x002b000000000033 gives cs 0x33. The other segment
  // registers stay as the fallback had them.
  g.cs = gregs[REG_CSGSFS] & 0xffff;  // cs, gs, fs, (ss) packed in 16-bit fields
  // Without an area from the frame, the fallback's floating point registers and its has_fpregs
  // stay in force.
  if (fxsave) {
    std::memcpy(&r.fpregs, fxsave, sizeof r.fpregs);
    r.has_fpregs = true;
  }
  return ContextFromRegisters(r);
}

}  // namespace tolvex::minidump
