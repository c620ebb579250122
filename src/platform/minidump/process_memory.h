// Reads another process's memory in large blocks: process_vm_readv first, then
// /proc/<pid>/mem for pages the first cannot reach. Callers keep every read inside a
// mapping; bytes that still cannot be read come back as zeros. Read is virtual so that
// tests and fuzzers can put a made-up memory image behind the parsers that use it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace tolvex::minidump {

// One range to read and where its bytes go.
struct MemoryPiece {
  uint64_t address = 0;
  void* out = nullptr;
  size_t size = 0;
};

class ProcessMemory {
 public:
  explicit ProcessMemory(pid_t pid);
  virtual ~ProcessMemory();
  ProcessMemory(const ProcessMemory&) = delete;
  ProcessMemory& operator=(const ProcessMemory&) = delete;

  // Fills `size` bytes at `out`; returns how many came from the process (the rest is 0).
  virtual size_t Read(uint64_t address, void* out, size_t size);
  // Fills every piece as Read would, with one system call for many pieces where the
  // process lets all of them be read.
  void ReadPieces(const MemoryPiece* pieces, size_t count);
  // True when every byte could be read.
  bool ReadExact(uint64_t address, void* out, size_t size) { return Read(address, out, size) == size; }
  pid_t pid() const { return pid_; }

 private:
  size_t ReadFromMemFile(uint64_t address, char* out, size_t size);

  pid_t pid_;
  int mem_fd_ = -1;
  bool mem_fd_tried_ = false;
};

}  // namespace tolvex::minidump
