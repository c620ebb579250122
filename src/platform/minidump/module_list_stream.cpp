#include "platform/minidump/module_list_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tolvex::minidump {

namespace {

std::string ReadLink(const std::string& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

}  // namespace

void CollectModules(DumpContext& dump) {
  dump.modules = FindElfModules(dump.maps, dump.memory, ReadLink(dump.ProcPath("exe")));
}

void WriteModuleListStream(DumpContext& dump) {
  std::vector<Module> records;
  for (const ElfModule& m : dump.modules) {
    Module r{};
    r.base_of_image = m.base;
    r.size_of_image = static_cast<uint32_t>(std::min<uint64_t>(m.size, std::numeric_limits<uint32_t>::max()));
    r.module_name_rva = dump.file.AppendString(m.path);
    std::vector<uint8_t> cv(4);
    std::memcpy(cv.data(), &kCodeViewElfSignature, 4);
    cv.insert(cv.end(), m.identifier.begin(), m.identifier.end());
    r.cv_record.rva = dump.file.Append(cv.data(), cv.size(), 4);
    r.cv_record.data_size = static_cast<uint32_t>(cv.size());
    records.push_back(r);
  }
  const uint32_t count = static_cast<uint32_t>(records.size());
  LocationDescriptor location{};
  location.rva = dump.file.Append(&count, sizeof count, 8);
  if (!records.empty()) dump.file.Append(records.data(), records.size() * sizeof(Module), 1);
  location.data_size = static_cast<uint32_t>(sizeof count + records.size() * sizeof(Module));
  dump.AddStream(kModuleListStream, location);
}

}  // namespace tolvex::minidump
