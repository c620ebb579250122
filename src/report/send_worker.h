// What the pipeline, the uploader and the event holder use of the dialog's send
// worker: its cancel flag, its progress and status text, and its language.
#pragma once

#include <QString>

#include <cstdint>

namespace tolvex::report {

class ISendReportWorker {
 public:
  virtual ~ISendReportWorker() = default;
  // The worker's own locked cancel flag.
  virtual bool GetCancelled() const = 0;
  virtual void SetProgressMax(int32_t value) = 0;
  virtual void SetProgress(int32_t value) = 0;
  virtual void SetProgressText(const QString& text) = 0;
  // The text of a message identifier in the worker's language object, markup processed.
  virtual QString GetMessage(const QString& id) const = 0;
};

}  // namespace tolvex::report
