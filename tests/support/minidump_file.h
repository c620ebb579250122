// A small independent reader of the dumps the writer makes, for structural checks.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace tolvex::test {

struct DumpRange {
  uint64_t start = 0;
  uint32_t size = 0;
  uint32_t rva = 0;
};

struct DumpThread {
  uint32_t id = 0;
  DumpRange stack;
  uint32_t context_size = 0;
  uint32_t context_flags = 0;
  uint64_t rip = 0, rsp = 0;
};

struct DumpModule {
  uint64_t base = 0;
  uint32_t size = 0;
  QString name;
  QByteArray cv_record;
};

struct MinidumpFile {
  bool valid = false;
  QString problem;                                            // why it is not valid
  std::vector<uint32_t> stream_types;                         // in directory order
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> streams;  // type -> (rva, size)
  std::vector<DumpThread> threads;
  std::vector<DumpRange> memory;
  std::vector<DumpModule> modules;
  bool has_exception = false;
  uint32_t exception_thread = 0;
  uint32_t exception_code = 0;
  uint64_t exception_address = 0;
};

MinidumpFile ReadMinidump(const QByteArray& bytes);

}  // namespace tolvex::test
