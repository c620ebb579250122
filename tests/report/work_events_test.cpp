// The uploader's work events: progress goes to the worker the upload was given, and a
// cancelled worker breaks the connection.
#include "report/work_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvex::report {
namespace {

struct Connection : IWorkConnection {
  int disconnects = 0;
  void Disconnect() override { ++disconnects; }
};

struct Worker : ISendReportWorker {
  bool GetCancelled() const override { return cancelled; }
  void SetProgressMax(int32_t value) override { maxima.push_back(value); }
  void SetProgress(int32_t value) override { progress.push_back(value); }
  void SetProgressText(const std::string& /*text*/) override {}
  std::string GetMessage(const std::string& /*id*/) const override { return {}; }
  bool cancelled = false;
  std::vector<int32_t> maxima;
  std::vector<int32_t> progress;
};

TEST(WorkEvents, WorkGoesToTheWorkerAndACancelDisconnects) {
  Connection connection;
  Worker worker;
  SendWorkBegin(worker, connection, wmWrite, 0x1'0000'0010LL);  // low 32 bits
  SendWork(worker, connection, wmRead, 0x2'0000'0007LL);
  EXPECT_EQ(worker.maxima, std::vector<int32_t>{0x10});
  EXPECT_EQ(worker.progress, std::vector<int32_t>{7});
  EXPECT_EQ(connection.disconnects, 0);

  worker.cancelled = true;
  SendWork(worker, connection, wmWrite, 2);  // disconnects, no progress
  EXPECT_EQ(connection.disconnects, 1);
  EXPECT_EQ(worker.progress, std::vector<int32_t>{7});
}

}  // namespace
}  // namespace tolvex::report
