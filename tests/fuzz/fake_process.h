// A made-up crashed process for the fuzz targets of the minidump parsers: its maps
// text, a memory image at a fixed address and a mapped file, all cut from the input.
#pragma once

#include "platform/minidump/process_maps.h"
#include "platform/minidump/process_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tolvex::fuzz {

inline constexpr uint64_t kImageBase = 0x400000;

// Memory that holds `image` at kImageBase and nothing anywhere else.
class FakeMemory : public minidump::ProcessMemory {
 public:
  explicit FakeMemory(std::string_view image) : ProcessMemory(0), image_(image) {}
  size_t Read(uint64_t address, void* out, size_t size) override {
    auto* dst = static_cast<uint8_t*>(out);
    std::memset(dst, 0, size);
    if (address < kImageBase || address - kImageBase >= image_.size()) return 0;
    const size_t from = static_cast<size_t>(address - kImageBase);
    const size_t n = std::min(size, image_.size() - from);
    std::memcpy(dst, image_.data() + from, n);
    return n;
  }

 private:
  std::string_view image_;
};

// Takes a length-prefixed piece (2 bytes, little-endian) off the front of the input.
inline std::string_view TakePiece(std::string_view& input) {
  if (input.size() < 2) {
    input = {};
    return {};
  }
  const size_t length =
      std::min<size_t>(static_cast<uint8_t>(input[0]) | (static_cast<uint8_t>(input[1]) << 8), input.size() - 2);
  const std::string_view piece = input.substr(2, length);
  input.remove_prefix(2 + length);
  return piece;
}

// One in-memory file reused by every run; Open gives a fresh descriptor to it.
class FakeFile {
 public:
  FakeFile() : fd_(::memfd_create("fuzz_mapped_file", MFD_CLOEXEC)) {}
  ~FakeFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  void Set(std::string_view bytes) {
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return;
    if (!bytes.empty() && ::pwrite(fd_, bytes.data(), bytes.size(), 0) < 0) return;
  }
  int Open() const { return fd_ < 0 ? -1 : ::dup(fd_); }

 private:
  int fd_;
};

}  // namespace tolvex::fuzz
