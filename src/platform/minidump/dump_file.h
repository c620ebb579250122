// The output side of the writer: records are appended as they are made, through a small
// buffer, and a few fixed records (the header) are patched in place at the end. A write
// error is remembered and reported once by Finish.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/minidump/minidump_format.h"

namespace tolvex::minidump {

class DumpFile {
 public:
  explicit DumpFile(int fd);

  // Appends bytes (aligned to `align`) and returns their offset in the file.
  uint32_t Append(const void* data, size_t size, size_t align = 4);
  template <typename T>
  uint32_t AppendRecord(const T& record) {
    return Append(&record, sizeof record, 8);
  }
  // Appends a UTF-8 text as a counted UTF-16 string with its terminator.
  uint32_t AppendString(std::string_view utf8);
  // Appends zeros.
  uint32_t AppendZeros(size_t size, size_t align = 4);
  void PadTo(size_t align);
  // Overwrites bytes already appended.
  void WriteAt(uint32_t offset, const void* data, size_t size);

  // Keeps up to `limit` bytes in memory before handing any to the system (instead of
  // the small buffer), so that the file is written after the dumped process runs again.
  // The memory for the first `prepared` of them is taken at once, so that filling it
  // later costs no page faults.
  void HoldUpTo(size_t limit, size_t prepared = 0);

  uint64_t Position() const { return position_; }
  bool Ok() const { return error_ == 0; }
  // Flushes; the errno of the first failure, or 0.
  int Finish();

 private:
  void Flush();

  int fd_;
  uint64_t position_ = 0;  // logical end of the file
  uint64_t flushed_ = 0;   // bytes already handed to the system
  std::vector<char> buffer_;
  size_t limit_;  // the buffer is flushed when it holds this much
  int error_ = 0;
};

// UTF-8 to UTF-16 (invalid bytes become U+FFFD).
std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace tolvex::minidump
