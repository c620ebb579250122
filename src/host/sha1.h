// SHA-1 of a byte stream, for the executable's hash in the log header. The header is
// written before the dump step, so it must not need a library that costs start-up time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tolvex::host {

class Sha1 {
 public:
  void Add(const void* data, size_t size);
  // The digest of everything added; the object is spent afterwards.
  std::array<uint8_t, 20> Finish();

 private:
  void Block(const uint8_t* block);

  uint32_t h_[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  uint8_t buffer_[64] = {};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes added
};

}  // namespace tolvex::host
