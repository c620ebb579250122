// Runs the dump step from its own process (tests start it as another user):
// dump_reporter <pid> <tid> <record address hex> <dump path>; prints the result code.
#include "report/make_dump.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  tolvex::report::TReportData report;
  report.ProcessID = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  report.ThreadID = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  report.ExPointers = static_cast<uintptr_t>(std::strtoull(argv[3], nullptr, 16));
  report.FileName = "report.zip";
  std::printf("%d\n", static_cast<int>(tolvex::report::MakeDump(argv[4], report)));
  return 0;
}
