// The event holder's scope: one holder per process while the entry routine runs.
#include "app/events_container.h"

#include <gtest/gtest.h>

namespace tolvex::app {
namespace {

TEST(EventsContainer, OneHolderLivesWhileItsFirstScopeLasts) {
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
  }
  EXPECT_EQ(EventsContainer(), nullptr);
}

}  // namespace
}  // namespace tolvex::app
