// What the pipeline, the uploader and the event holder use of the dialog's send
// worker: its cancel flag, its progress and status text, and its language. Texts are
// UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace tolvex::report {

class ISendReportWorker {
 public:
  virtual ~ISendReportWorker() = default;
  // The worker's own locked cancel flag.
  virtual bool GetCancelled() const = 0;
  virtual void SetProgressMax(int32_t value) = 0;
  virtual void SetProgress(int32_t value) = 0;
  virtual void SetProgressText(const std::string& text) = 0;
  // The text of a message identifier in the worker's language object, markup processed.
  virtual std::string GetMessage(const std::string& id) const = 0;
};

}  // namespace tolvex::report
