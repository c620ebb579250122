/*
 * Reads the catcher's record and its signal frame out of the stopped process and later makes the
 * exception stream from them. ReadCrashRecord leaves its result in dump.crash and puts the crashed
 * thread at the front of dump.threads; WriteExceptionStream relies on both, so the thread order
 * must hold between the two calls. Each pointer is checked against the mappings before it is
 * followed.
 */
#include "platform/minidump/exception_stream.h"

#include "tolvex_handoff.h"

#include <signal.h>
#include <sys/ucontext.h>

#include <algorithm>
#include <cstddef>

namespace tolvex::minidump {

namespace {

bool IsFaultSignal(int signo) {
  return signo == SIGSEGV || signo == SIGBUS || signo == SIGILL || signo == SIGFPE || signo == SIGTRAP;
}

std::optional<CrashRecord> ReadRecord(DumpContext& dump) {
  tolvex_exception_pointers pointers{};
  if (!IsReadableRange(dump.maps, dump.request.exception_pointers, sizeof pointers) ||
      !dump.memory.ReadExact(dump.request.exception_pointers, &pointers, sizeof pointers))
    return std::nullopt;
  CrashRecord crash;
  // Only the part of ucontext_t the kernel writes into a signal frame is read.
  constexpr size_t kFrameSize = offsetof(ucontext_t, uc_sigmask);
  // Zeroed because the read stops at uc_sigmask; the fields from there on stay zero.
  ucontext_t uc{};
  if (!IsReadableRange(dump.maps, pointers.siginfo, sizeof crash.info) ||
      !dump.memory.ReadExact(pointers.siginfo, &crash.info, sizeof crash.info) ||
      !IsReadableRange(dump.maps, pointers.ucontext, kFrameSize) ||
      !dump.memory.ReadExact(pointers.ucontext, &uc, kFrameSize))
    return std::nullopt;
  uint8_t fxsave[512];
  // A null or unreadable fpregs costs only the floating-point state: the record is still returned,
  // with null passed for the FXSAVE area.
  const uint64_t fpregs = reinterpret_cast<uint64_t>(uc.uc_mcontext.fpregs);
  const bool has_fx = fpregs && IsReadableRange(dump.maps, fpregs, sizeof fxsave) &&
                      dump.memory.ReadExact(fpregs, fxsave, sizeof fxsave);
  ThreadRegisters fallback;
  for (const ThreadEntry& t : dump.threads)
    if (t.tid == dump.request.crashed_thread) fallback = t.registers;
  crash.context = ContextFromSignalFrame(uc.uc_mcontext.gregs, has_fx ? fxsave : nullptr, fallback);
  return crash;
}

}  // namespace

void ReadCrashRecord(DumpContext& dump) {
  if (!dump.request.exception_pointers) return;
  dump.crash = ReadRecord(dump);
  if (!dump.crash) return;
  auto& threads = dump.threads;
  auto it = std::find_if(threads.begin(), threads.end(),
                         [&](const ThreadEntry& t) { return t.tid == dump.request.crashed_thread; });
  if (it == threads.end()) {
    threads.push_back({});
    // push_back may have moved the array, so the old iterator is no longer valid.
    it = threads.end() - 1;
    it->tid = dump.request.crashed_thread;
  }
  it->context = dump.crash->context;
  // Moves one thread and keeps the others in order: A, B, C with C crashed becomes C, A, B.
  std::rotate(threads.begin(), it, it + 1);
}

void WriteExceptionStream(DumpContext& dump) {
  if (!dump.crash) return;
  const CrashRecord& crash = *dump.crash;
  ExceptionStream e{};
  e.thread_id = static_cast<uint32_t>(dump.request.crashed_thread);
  e.exception_record.exception_code = static_cast<uint32_t>(crash.info.si_signo);
  e.exception_record.exception_flags = static_cast<uint32_t>(crash.info.si_code);
  // si_addr shares its bytes with other fields, such as the sender's pid of a signal sent by kill,
  // so for signals outside the list the instruction pointer stands in.
  e.exception_record.exception_address =
      IsFaultSignal(crash.info.si_signo) ? reinterpret_cast<uint64_t>(crash.info.si_addr) : crash.context.rip;
  e.thread_context = dump.contexts.front();
  dump.AddStream(kExceptionStream, {sizeof e, dump.file.AppendRecord(e)});
}

}  // namespace tolvex::minidump
