// Fuzzes the reader of pending-report records, a file on disk the next run reads back: any
// bytes either give nothing or a record whose text reads back to the same record.
#include "report/pending_reports.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tolvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto record = report::ParsePendingRecord(text);
  if (!record) return 0;
  if (record->Tries < 1 || record->Made <= 0 || record->Server.empty() ||
      record->Form.ArchiveName.find('/') != std::string::npos)
    __builtin_trap();
  const auto again = report::ParsePendingRecord(report::PendingRecordText(*record));
  if (!again || again->Server != record->Server || again->Made != record->Made || again->Tries != record->Tries ||
      again->NextTry != record->NextTry || again->Form.IssueDescription != record->Form.IssueDescription ||
      again->Form.BinaryName != record->Form.BinaryName || again->Form.DateTime != record->Form.DateTime)
    __builtin_trap();
  return 0;
}
