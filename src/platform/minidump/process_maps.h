// The mappings of a process as /proc/<pid>/maps lists them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::minidump {

struct Mapping {
  uint64_t start = 0;
  uint64_t end = 0;  // one past the last byte
  bool readable = false;
  bool writable = false;
  bool executable = false;
  uint64_t offset = 0;
  uint64_t inode = 0;
  std::string device;  // "major:minor"
  std::string path;    // file path, "[stack]", "[heap]", ... or empty

  bool Contains(uint64_t address) const { return address >= start && address < end; }
  bool operator==(const Mapping&) const = default;
};

// Parses the text of a maps file; malformed lines are skipped.
std::vector<Mapping> ParseMaps(std::string_view text);
// Reads and parses /proc/<pid>/maps; empty when it cannot be read.
std::vector<Mapping> ReadProcessMaps(pid_t pid);

// The mapping that holds the address, or nullptr. `maps` is sorted by address.
const Mapping* FindMapping(const std::vector<Mapping>& maps, uint64_t address);
// True when [address, address + size) lies in readable mappings.
bool IsReadableRange(const std::vector<Mapping>& maps, uint64_t address, uint64_t size);

// Reads a whole (small) file such as a /proc entry; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string* contents, size_t limit = 64u << 20);

}  // namespace tolvex::minidump
