/*
 * Copies memory out of another process and fills what cannot be copied with zeros, so that output
 * buffers hold no stale bytes. A single read tries process_vm_readv, then the process's mem file
 * for the remainder, then zeros. The batched read puts many ranges into one call and hands the
 * range where that call stopped to the single read.
 */
#include "platform/minidump/process_memory.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tolvex::minidump {

ProcessMemory::ProcessMemory(pid_t pid) : pid_(pid) {}

ProcessMemory::~ProcessMemory() {
  if (mem_fd_ >= 0) ::close(mem_fd_);
}

size_t ProcessMemory::Read(uint64_t address, void* out, size_t size) {
  char* dst = static_cast<char*>(out);
  size_t done = 0;
  while (done < size) {
    iovec local{dst + done, size - done};
    iovec remote{reinterpret_cast<void*>(address + done), size - done};
    const ssize_t n = ::process_vm_readv(pid_, &local, 1, &remote, 1, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  // The fallback continues where the first method stopped, so bytes already copied are not read
  // again.
  if (done < size) done += ReadFromMemFile(address + done, dst + done, size - done);
  if (done < size) std::memset(dst + done, 0, size - done);
  return done;
}

void ProcessMemory::ReadPieces(const MemoryPiece* pieces, size_t count) {
  constexpr size_t kMaxPieces = 1024;  // the kernel's limit on ranges in one call
  std::vector<iovec> local, remote;
  size_t next = 0;
  while (next < count) {
    const size_t batch = std::min(count - next, kMaxPieces);
    local.clear();
    remote.clear();
    for (size_t i = next; i < next + batch; ++i) {
      local.push_back({pieces[i].out, pieces[i].size});
      remote.push_back({reinterpret_cast<void*>(pieces[i].address), pieces[i].size});
    }
    ssize_t got = -1;
    do {
      got = ::process_vm_readv(pid_, local.data(), batch, remote.data(), batch, 0);
    } while (got < 0 && errno == EINTR);
    // The call stops at the first range it cannot read: the pieces before it are whole,
    // that one is read on its own (falling back as Read does), and the rest in the next call.
    size_t left = got > 0 ? static_cast<size_t>(got) : 0;
    // With pieces of 100, 200 and 300 bytes and 150 received, the first is whole and 50 bytes are
    // left over; the second is read again from its start and the next batch begins at the third. A
    // failed call counts as 0 bytes, so a nonempty first piece goes to Read and the loop still
    // advances.
    size_t i = next;
    while (i < next + batch && left >= pieces[i].size) left -= pieces[i++].size;
    if (i < next + batch) {
      Read(pieces[i].address, pieces[i].out, pieces[i].size);
      ++i;
    }
    next = i;
  }
}

size_t ProcessMemory::ReadFromMemFile(uint64_t address, char* out, size_t size) {
  // The open is tried once and a failure is remembered, so later unreadable ranges don't repeat
  // it.
  if (!mem_fd_tried_) {
    mem_fd_tried_ = true;
    mem_fd_ = ::open(("/proc/" + std::to_string(pid_) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (mem_fd_ < 0) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(mem_fd_, out + done, size - done, static_cast<off_t>(address + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace tolvex::minidump
