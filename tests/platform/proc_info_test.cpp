// Process facts read from /proc: the parent field of a stat text whatever the process
// named itself, and the start time that tells a live process from one that has ended.
#include "platform/proc_info.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using tolvex::platform::ParentIdFromStat;
using tolvex::platform::ProcessStartTime;

namespace {

TEST(ProcInfo, ParentFieldFollowsTheLastParenthesis) {
  struct Case {
    const char* stat;
    uint32_t parent;
  } const cases[] = {
      {"42 (Tolvex) S 17 42 42 0 -1", 17},
      {"42 (a) b) (c d) R 4096 1 1", 4096},  // the name holds blanks and parentheses
      {"42 (x) S 4294967295 1", 4294967295u},
      {"42 (x) S 4294967296 1", 0},  // past 32 bits
      {"42 (x) S -1 1", 0},
      {"42 (x) S 12x 1", 0},
      {"42 (x) S", 0},
      {"42 (x)", 0},
      {"42 x S 17", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParentIdFromStat(c.stat), c.parent) << c.stat;
  EXPECT_EQ(tolvex::platform::ParentProcessId(static_cast<uint32_t>(::getpid())), static_cast<uint32_t>(::getppid()));
}

TEST(ProcInfo, StartTimeNamesALiveProcessOnly) {
  const auto self = static_cast<uint32_t>(::getpid());
  EXPECT_NE(ProcessStartTime(self), 0u);
  EXPECT_EQ(ProcessStartTime(self), ProcessStartTime(self));
  // A child that has exited but is not waited for yet is a zombie: ended.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  uint64_t start = 1;
  for (int waited = 0; waited < 5000 && start != 0; waited += 5) {
    start = ProcessStartTime(static_cast<uint32_t>(child));
    if (start != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(start, 0u);
  siginfo_t info{};
  EXPECT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_EQ(ProcessStartTime(static_cast<uint32_t>(child)), 0u);
  EXPECT_EQ(ProcessStartTime(0), 0u);
}

}  // namespace
