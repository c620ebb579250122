// The event holder's work handlers: progress to the current worker, a disconnect only
// when that worker is cancelled.
#include "app/events_container.h"

#include "support/upload_peers.h"

#include <gtest/gtest.h>

namespace tolvex::app {
namespace {

struct Connection : IWorkConnection {
  int disconnects = 0;
  void Disconnect() override { ++disconnects; }
};

TEST(EventsContainer, WorkGoesToTheCurrentWorkerAndACancelDisconnects) {
  EXPECT_EQ(EventsContainer(), nullptr);
  {
    TEventsContainerScope scope;
    TEventsContainer* holder = EventsContainer();
    ASSERT_NE(holder, nullptr);
    {
      TEventsContainerScope nested;  // one holder per process: the first stays
      EXPECT_EQ(EventsContainer(), holder);
    }
    ASSERT_EQ(EventsContainer(), holder);

    Connection connection;
    holder->SendWorkBegin(&connection, wmWrite, 10);  // no worker: nothing happens
    holder->SendWork(&connection, wmWrite, 5);
    EXPECT_EQ(connection.disconnects, 0);

    test::RecordingWorker worker;
    holder->CurrentSendThread = &worker;
    holder->SendWorkBegin(&connection, wmWrite, 0x1'0000'0010LL);  // low 32 bits
    holder->SendWork(&connection, wmRead, 0x2'0000'0007LL);
    EXPECT_EQ(worker.maxima, std::vector<int32_t>{0x10});
    EXPECT_EQ(worker.progress, std::vector<int32_t>{7});
    EXPECT_EQ(connection.disconnects, 0);

    worker.cancel_after = 0;
    holder->SendWork(&connection, wmWrite, 1);  // cancels the worker
    holder->SendWork(&connection, wmWrite, 2);  // now disconnects, no progress
    EXPECT_EQ(connection.disconnects, 1);
    EXPECT_EQ(worker.progress.back(), 1);
  }
  EXPECT_EQ(EventsContainer(), nullptr);
}

}  // namespace
}  // namespace tolvex::app
