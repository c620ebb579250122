// Run folders as the system spells their paths: the bytes of the working folder's path
// are used as they are, UTF-8 or not.
#include "report/working_folder.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tolvex::report {
namespace {

TEST(RunFolder, KeepsAndClearsFoldersUnderAPathThatIsNoUtf8) {
  test::TempDir dir;
  const std::string working = dir.Path().toStdString() + "w\xFF\xC3/";
  ASSERT_EQ(::mkdir(working.c_str(), 0700), 0);
  // The folder of a run that has ended (its process is gone) goes; a live run's stays.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = working + "run-" + std::to_string(child) + "-1-abcdef";
  ASSERT_EQ(::mkdir(dead.c_str(), 0700), 0);
  ASSERT_GE(::close(::open((dead + "/Dump.dmp").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600)), 0);

  std::string path;
  {
    const RunFolder run(working);
    path = run.Path();
    EXPECT_EQ(path.rfind(working + "run-", 0), 0u) << path;
    EXPECT_EQ(path.back(), '/');
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_GE(::close(::open((path + "Dump.dmp").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600)), 0);
    EXPECT_EQ(RemoveLeftoversOfDeadRuns(working), 1);
    EXPECT_NE(::access(dead.c_str(), F_OK), 0);
    EXPECT_EQ(::access(path.c_str(), F_OK), 0);
  }
  // The run's folder goes with the run, with the files in it.
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  EXPECT_EQ(::access(working.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace tolvex::report
