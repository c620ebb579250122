/*
 * Tracks a logical end, position_, which between calls equals flushed_ plus the bytes in buffer_.
 * Appended data passes through Append, which fills the buffer and flushes it when full. After the
 * first error nothing more is written to the descriptor, but positions still advance, so callers
 * can carry on and learn of the failure from Finish.
 */
#include "platform/minidump/dump_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace tolvex::minidump {

namespace {
constexpr size_t kBufferSize = 256 * 1024;
}

DumpFile::DumpFile(int fd) : fd_(fd), limit_(kBufferSize) { buffer_.reserve(kBufferSize); }

void DumpFile::HoldUpTo(size_t limit, size_t prepared) {
  limit_ = limit > kBufferSize ? limit : kBufferSize;
  buffer_.reserve(limit_);
  // Writing zeros has the system give the memory now; shrinking back keeps it.
  const size_t held = buffer_.size();
  if (std::min(prepared, limit_) > held) buffer_.resize(std::min(prepared, limit_));
  buffer_.resize(held);
}

void DumpFile::Flush() {
  size_t done = 0;
  while (done < buffer_.size() && error_ == 0) {
    // Written at an explicit offset, so the descriptor's own offset plays no part and patches made
    // by WriteAt cannot shift later output.
    const ssize_t n = ::pwrite(fd_, buffer_.data() + done, buffer_.size() - done, static_cast<off_t>(flushed_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno; EIO stands in, or the loop would never end.
      error_ = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Advanced after a failure too, which keeps later offsets and the buffer arithmetic in WriteAt
  // consistent.
  flushed_ += buffer_.size();
  buffer_.clear();
}

void DumpFile::PadTo(size_t align) {
  static const char kZeros[16] = {};
  // At position 13 with align 8 this is (8 - 5) % 8 = 3; the outer remainder makes it 0 when
  // already aligned. `align` may be at most 16, the size of kZeros.
  const size_t pad = (align - position_ % align) % align;
  if (pad) Append(kZeros, pad, 1);
}

uint32_t DumpFile::Append(const void* data, size_t size, size_t align) {
  if (align > 1) PadTo(align);
  const uint64_t offset = position_;
  // Offsets in the dump are 32 bits wide, so growing past that is recorded as an error rather than
  // returning a wrapped offset unnoticed.
  if (offset + size > std::numeric_limits<uint32_t>::max() && error_ == 0) error_ = EFBIG;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const size_t room = limit_ - buffer_.size();
    const size_t n = size < room ? size : room;
    buffer_.insert(buffer_.end(), bytes, bytes + n);
    bytes += n;
    size -= n;
    position_ += n;
    // Flushing as soon as the buffer is full leaves room for the next pass; with no room, n would
    // be 0 and the loop would not advance.
    if (buffer_.size() == limit_) Flush();
  }
  return static_cast<uint32_t>(offset);
}

uint32_t DumpFile::AppendZeros(size_t size, size_t align) {
  static const char kZeros[4096] = {};
  if (align > 1) PadTo(align);
  const uint32_t offset = static_cast<uint32_t>(position_);
  while (size > 0) {
    const size_t n = size < sizeof kZeros ? size : sizeof kZeros;
    Append(kZeros, n, 1);
    size -= n;
  }
  return offset;
}

uint32_t DumpFile::AppendString(std::string_view utf8) {
  const std::u16string text = Utf8ToUtf16(utf8);
  // Counts bytes, not characters, and leaves out the terminator: "A" gives 2.
  const uint32_t length = static_cast<uint32_t>(text.size() * 2);
  const uint32_t offset = Append(&length, sizeof length, 4);
  Append(text.data(), text.size() * 2, 1);
  const char16_t terminator = 0;
  Append(&terminator, sizeof terminator, 1);
  return offset;
}

void DumpFile::WriteAt(uint32_t offset, const void* data, size_t size) {
  // The part still in the buffer is changed there; the part before it in the file.
  if (offset + size > flushed_) {
    // With flushed_ at 100, a patch of 20 bytes at 90 puts its last 10 at the start of the buffer
    // and leaves size 10 for the file. The range must have been appended already.
    const uint64_t from = offset > flushed_ ? offset : flushed_;
    std::memcpy(buffer_.data() + (from - flushed_), static_cast<const char*>(data) + (from - offset),
                static_cast<size_t>(offset + size - from));
    size = static_cast<size_t>(from - offset);
  }
  while (size > 0 && error_ == 0) {
    const ssize_t n = ::pwrite(fd_, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      break;
    }
    data = static_cast<const char*>(data) + n;
    offset += static_cast<uint32_t>(n);
    size -= static_cast<size_t>(n);
  }
}

int DumpFile::Finish() {
  Flush();
  return error_;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // These defaults stand for a bad lead byte: one U+FFFD, then decoding resumes at the very next
    // byte.
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      if (i + len > s.size()) {
        len = 1;
      } else {
        // Keeps the lead byte's payload bits: E2 82 AC has len 3 and mask 0x0F, and gives 0x20AC.
        uint32_t v = c & (0x7F >> len);
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
          const unsigned char cc = static_cast<unsigned char>(s[i + k]);
          if ((cc & 0xC0) != 0x80) ok = false;
          v = (v << 6) | (cc & 0x3F);
        }
        // The smallest value each length may encode, which rejects overlong forms: C0 80 decodes
        // to 0, below 0x80, and so comes out as two U+FFFD.
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
          cp = v;
        } else {
          len = 1;
        }
      }
    }
    i += len;
    if (cp >= 0x10000) {
      // U+1F600 becomes 0xF600, split into the surrogates D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace tolvex::minidump
