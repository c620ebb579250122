// The uploader's work events: how far its transfer has come, and a way to break the
// transfer. The report pipeline owns this interface; the program's event holder
// implements it and passes the events on to the send worker whose upload is running.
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

// The receiver of the work events. Every call comes on the thread that uploads.
class IWorkEvents {
 public:
  virtual ~IWorkEvents() = default;
  // The worker whose upload begins, or none when it has ended.
  virtual void SetCurrentSendThread(ISendReportWorker* worker) = 0;
  // The maximum of the work that begins: the body going out, then the response coming in.
  virtual void SendWorkBegin(IWorkConnection* ASender, TWorkMode AWorkMode, int64_t AWorkCountMax) = 0;
  // The work done so far; the receiver may break ASender.
  virtual void SendWork(IWorkConnection* ASender, TWorkMode AWorkMode, int64_t AWorkCount) = 0;
};

// The receiver the uploader reports to; null while none is set (the transfer then runs
// without events).
IWorkEvents* WorkEvents();
// Sets the receiver for the uploads that follow; null takes it away. The receiver must
// outlive every upload that starts while it is set.
void SetWorkEvents(IWorkEvents* receiver);

}  // namespace tolvex::report
