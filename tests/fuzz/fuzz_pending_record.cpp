// Fuzzes the reader of pending-report records, a file on disk the next run reads back: any
// bytes either give nothing or a record whose text reads back to the same record.
#include "report/pending_reports.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace tolvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto record = report::ParsePendingRecord(text);
  if (!record) return 0;
  if (record->Tries < 1 || record->Made <= 0 || record->Server.isEmpty() ||
      record->Form.ArchiveName.find('/') != std::string::npos)
    __builtin_trap();
  const auto again = report::ParsePendingRecord(report::PendingRecordText(*record));
  if (!again || again->Server != record->Server || again->Made != record->Made || again->Tries != record->Tries ||
      again->NextTry != record->NextTry || again->Form.IssueDescription != record->Form.IssueDescription ||
      again->Form.BinaryName != record->Form.BinaryName || again->Form.DateTime != record->Form.DateTime)
    __builtin_trap();
  return 0;
}
