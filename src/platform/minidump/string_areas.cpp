/*
 * Locates a process's argument and environment strings from its stat text and blanks such ranges
 * in copied memory. Parsing yields two address ranges, and the zeroing step clips ranges like
 * these to the block it is given.
 */
#include "platform/minidump/string_areas.h"

#include "platform/minidump/process_maps.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace tolvex::minidump {

namespace {

constexpr int kArgStartField = 48;  // then arg_end, env_start, env_end

AddressRange RangeOf(uint64_t start, uint64_t end) {
  return start != 0 && end > start ? AddressRange{start, end} : AddressRange{};
}

}  // namespace

StringAreas ParseStringAreas(std::string_view stat) {
  StringAreas areas;
  // The command name (field 2) may hold blanks and parentheses: count from its last ")".
  const size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return areas;
  std::string_view rest = stat.substr(close + 1);
  uint64_t values[4] = {};
  // Counting starts at the command name, so the first field after the parenthesis becomes number
  // 3.
  int field = 2;
  while (!rest.empty() && field < kArgStartField + 3) {
    const size_t begin = rest.find_first_not_of(" \n");
    if (begin == std::string_view::npos) break;
    rest.remove_prefix(begin);
    const size_t end = std::min(rest.find_first_of(" \n"), rest.size());
    ++field;
    if (field >= kArgStartField) {
      const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + end, values[field - kArgStartField]);
      // One malformed number leaves both ranges empty, as does text that ends before field 51;
      // neither is filled until all four values are read.
      if (ec != std::errc() || ptr != rest.data() + end) return areas;
    }
    rest.remove_prefix(end);
  }
  if (field < kArgStartField + 3) return areas;
  areas.arguments = RangeOf(values[0], values[1]);
  areas.environment = RangeOf(values[2], values[3]);
  return areas;
}

StringAreas ReadStringAreas(pid_t pid) {
  std::string stat;
  if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", &stat, 64 * 1024)) return {};
  return ParseStringAreas(stat);
}

void ZeroRanges(const std::vector<AddressRange>& ranges, uint64_t address, uint8_t* block, size_t size) {
  const uint64_t end = address + size;
  for (const AddressRange& r : ranges) {
    // Clips the range to the block: 0x1008-0x1020 against 0x20 bytes at 0x1010 zeros the block's
    // first 16 bytes. An empty or distant range gives from >= to and changes nothing.
    const uint64_t from = std::max(r.start, address), to = std::min(r.end, end);
    if (from < to) std::memset(block + (from - address), 0, static_cast<size_t>(to - from));
  }
}

}  // namespace tolvex::minidump
