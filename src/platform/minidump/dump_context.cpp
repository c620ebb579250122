/*
 * Turns ranges of the process's memory, and files or texts about it, into pieces of the dump with
 * their offsets. CopyMemory and AppendMemory both pad, note the offset, then scrub and append
 * through AppendBlock, so `left_out` has to be filled before either is called. Files and texts are
 * appended as they are.
 */
#include "platform/minidump/dump_context.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tolvex::minidump {

namespace {
constexpr size_t kCopyBlock = 256 * 1024;
}

DumpContext::DumpContext(int fd, const DumpRequest& dump_request)
    : request(dump_request),
      file(fd),
      memory(dump_request.pid),
      block_(std::make_unique_for_overwrite<uint8_t[]>(kCopyBlock)) {}

std::string DumpContext::ProcPath(const char* entry) const {
  return "/proc/" + std::to_string(request.pid) + "/" + entry;
}

void ScrubMemory(const std::vector<AddressRange>& left_out, uint64_t address, uint8_t* bytes, size_t size,
                 const StackFilter* filter) {
  // Zeroing comes first, so the filter sees zeros in place of the left-out bytes.
  ZeroRanges(left_out, address, bytes, size);
  if (filter) filter->Apply(bytes, size);
}

void DumpContext::AppendBlock(uint64_t address, uint8_t* bytes, size_t size, const StackFilter* filter) {
  ScrubMemory(left_out, address, bytes, size, filter);
  file.Append(bytes, size, 1);
}

MemoryDescriptor DumpContext::CopyMemory(uint64_t start, uint64_t end, const StackFilter* filter) {
  MemoryDescriptor d{};
  d.start_of_memory_range = start;
  file.PadTo(16);
  d.memory.rva = static_cast<uint32_t>(file.Position());
  // A range of 600 KiB goes through the one block as 256, 256 and 88 KiB. Each piece is scrubbed
  // with its own address, or the left-out ranges would be matched against the wrong bytes.
  for (uint64_t at = start; at < end;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyBlock, end - at));
    memory.Read(at, block_.get(), n);
    AppendBlock(at, block_.get(), n, filter);
    at += n;
  }
  d.memory.data_size = static_cast<uint32_t>(end - start);
  return d;
}

MemoryDescriptor DumpContext::AppendMemory(uint64_t start, uint8_t* bytes, size_t size, const StackFilter* filter) {
  MemoryDescriptor d{};
  d.start_of_memory_range = start;
  file.PadTo(16);
  d.memory.rva = static_cast<uint32_t>(file.Position());
  AppendBlock(start, bytes, size, filter);
  d.memory.data_size = static_cast<uint32_t>(size);
  return d;
}

LocationDescriptor DumpContext::CopyFileStream(const std::string& path, size_t limit) {
  LocationDescriptor location{};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return location;
  file.PadTo(8);
  const uint64_t start = file.Position();
  size_t total = 0;
  while (total < limit) {
    const ssize_t n = ::read(fd, block_.get(), std::min(kCopyBlock, limit - total));
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the copy like the end of the file; what was read until then is kept.
    if (n <= 0) break;
    file.Append(block_.get(), static_cast<size_t>(n), 1);
    total += static_cast<size_t>(n);
  }
  ::close(fd);
  if (total == 0) {
    // The byte only gives the stream a place in the file; data_size stays 0.
    location.rva = file.Append("", 1, 1);
    return location;
  }
  location.rva = static_cast<uint32_t>(start);
  location.data_size = static_cast<uint32_t>(total);
  return location;
}

LocationDescriptor DumpContext::AppendTextStream(const std::string& text) {
  LocationDescriptor location{};
  if (text.empty()) {
    location.rva = file.Append("", 1, 8);
    return location;
  }
  location.rva = file.Append(text.data(), text.size(), 8);
  location.data_size = static_cast<uint32_t>(text.size());
  return location;
}

void DumpContext::AddStream(uint32_t type, LocationDescriptor location) {
  // Offset 0 is the mark for "not written", so a real stream must not start there.
  if (location.rva) directory.push_back({type, location});
}

}  // namespace tolvex::minidump
