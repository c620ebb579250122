// The uploader's work events: how far its transfer has come, and a way to break the
// transfer. The uploader raises them on the thread that uploads and hands them to the
// send worker it was given; nothing process-wide sits in between.
#pragma once

#include "report/send_worker.h"

#include <cstdint>

namespace tolvex::report {

enum TWorkMode { wmRead, wmWrite };

// The HTTP connection that raises work events; the receiver can break it.
class IWorkConnection {
 public:
  virtual ~IWorkConnection() = default;
  // Makes the running request fail at once.
  virtual void Disconnect() = 0;
};

// The maximum of the work that begins (the body going out, then the response coming
// in): its low 32 bits become the worker's progress maximum.
void SendWorkBegin(ISendReportWorker& worker, IWorkConnection& sender, TWorkMode mode, int64_t work_count_max);
// The work done so far (low 32 bits) becomes the worker's progress; once the worker is
// cancelled the connection is broken instead.
void SendWork(ISendReportWorker& worker, IWorkConnection& sender, TWorkMode mode, int64_t work_count);

}  // namespace tolvex::report
