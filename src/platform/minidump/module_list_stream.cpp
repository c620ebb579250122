/*
 * Finds the process's modules, then writes the stream that lists them. Collection fills
 * dump.modules and the writing step takes its entries from there, so collection comes first. Names
 * and CodeView records enter the file before the list, since its entries hold their offsets.
 */
#include "platform/minidump/module_list_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tolvex::minidump {

void CollectModules(DumpContext& dump, const EarlyRead* early) {
  // Images whose mappings are as they were (and not writable) keep what was read of
  // them; sizes and data segments always come from the maps read now.
  ElfImageCache images = early ? early->images : ElfImageCache{};
  const pid_t pid = dump.request.pid;
  dump.modules = FindElfModules(
      dump.maps, dump.memory, early && !early->exe_path.empty() ? early->exe_path : ReadExePath(pid),
      [pid](const Mapping& m) { return OpenMappedFile(pid, m); }, &images);
}

void WriteModuleListStream(DumpContext& dump) {
  std::vector<Module> records;
  for (const ElfModule& m : dump.modules) {
    Module r{};
    r.base_of_image = m.base;
    // The field has 32 bits: a module of 4 GiB or more is recorded as 0xffffffff instead of
    // wrapping to a small size.
    r.size_of_image = static_cast<uint32_t>(std::min<uint64_t>(m.size, std::numeric_limits<uint32_t>::max()));
    r.module_name_rva = dump.file.AppendString(m.path);
    std::vector<uint8_t> cv(4);
    // The signature comes first, then the identifier: 20 identifier bytes give a 24-byte record.
    std::memcpy(cv.data(), &kCodeViewElfSignature, 4);
    cv.insert(cv.end(), m.identifier.begin(), m.identifier.end());
    r.cv_record.rva = dump.file.Append(cv.data(), cv.size(), 4);
    r.cv_record.data_size = static_cast<uint32_t>(cv.size());
    records.push_back(r);
  }
  const uint32_t count = static_cast<uint32_t>(records.size());
  LocationDescriptor location{};
  location.rva = dump.file.Append(&count, sizeof count, 8);
  // Alignment 1 keeps the records directly behind the count, as data_size below assumes.
  if (!records.empty()) dump.file.Append(records.data(), records.size() * sizeof(Module), 1);
  location.data_size = static_cast<uint32_t>(sizeof count + records.size() * sizeof(Module));
  dump.AddStream(kModuleListStream, location);
}

}  // namespace tolvex::minidump
