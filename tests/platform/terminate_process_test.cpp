// Ending the crashed process: the result codes, and the parent-only variant that never
// ends a process that is not this program's parent.
#include "platform/terminate_process.h"

#include "support/dump_target_process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace tolvex::platform {
namespace {

using test::DumpTarget;

uint32_t Code(TerminateResult result) { return static_cast<uint32_t>(result); }

TEST(TerminateCrashedProcess, ResultCodes) {
  EXPECT_EQ(Code(TerminateCrashedProcess(0)), 2u);
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  EXPECT_EQ(Code(TerminateCrashedProcess(static_cast<uint32_t>(gone))), 2u);
  DumpTarget target;
  ASSERT_TRUE(target.Ready());
  EXPECT_EQ(Code(TerminateCrashedProcess(static_cast<uint32_t>(target.Pid()))), 0u);
  EXPECT_FALSE(target.Alive());  // gone when the call returns, not some time later
  EXPECT_TRUE(target.WaitKilled());
}

// After the report the crashed process is ended only while it is still the parent: by
// then the dump step has usually ended it, and its identifier may name another process.
TEST(TerminateParentProcess, EndsTheParentAndNoOtherProcess) {
  DumpTarget other;  // alive, but not this process's parent
  ASSERT_TRUE(other.Ready());
  EXPECT_EQ(Code(TerminateParentProcess(static_cast<uint32_t>(other.Pid()))), 2u);
  EXPECT_TRUE(other.Alive());

  // A crashed process of its own that waits for its reporter, which ends it.
  const pid_t crashed = ::fork();
  ASSERT_GE(crashed, 0);
  if (crashed == 0) {
    if (::fork() == 0) ::_exit(static_cast<int>(Code(TerminateParentProcess(::getppid()))));
    for (;;) ::pause();
  }
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 1000 && (done = ::waitpid(crashed, &status, WNOHANG)) == 0; ++i) ::usleep(10000);
  if (done == 0) {
    ::kill(crashed, SIGKILL);
    ::waitpid(crashed, &status, 0);
  }
  EXPECT_EQ(done, crashed) << "the parent was not ended";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace
}  // namespace tolvex::platform
