// The user's temporary folder on a shared /tmp, checked with real users: one user can
// never make another user's reports go into, or be blocked by, a folder of theirs.
#include "platform/paths.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"
#include "support/test_user.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

using tolvex::test::EnvGuard;
using tolvex::test::TempDir;
using tolvex::test::TestUser;

namespace {

// TempFolder() as the user sees it, with the environment as the test set it.
QString TempFolderOf(const TestUser& user) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const int code = user.Run([&] {
    const std::string folder = tolvex::platform::TempFolder();
    return ::write(out[1], folder.data(), folder.size()) == static_cast<ssize_t>(folder.size()) ? 0 : 1;
  });
  ::close(out[1]);
  QByteArray folder;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) folder.append(buffer, n);
  ::close(out[0]);
  return code == 0 ? QFile::decodeName(folder) : QString();
}

// Owned by the user, nobody else may write into it, and it is not one of the shared places.
::testing::AssertionResult OwnedBy(const QString& folder, const TestUser& user) {
  struct stat st {};
  if (folder.isEmpty() || !folder.endsWith(u'/'))
    return ::testing::AssertionFailure() << "no folder: " << folder.toStdString();
  if (::lstat(QFile::encodeName(folder.chopped(1)).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
    return ::testing::AssertionFailure() << folder.toStdString() << " is not a real folder";
  if (st.st_uid != user.Uid())
    return ::testing::AssertionFailure() << folder.toStdString() << " is owned by " << st.st_uid;
  if (st.st_mode & 022) return ::testing::AssertionFailure() << folder.toStdString() << " is open to others";
  return ::testing::AssertionSuccess();
}

void RemoveUserFolders(const TestUser& user) {
  for (const QString& name : QDir(QStringLiteral("/tmp"))
                                 .entryList({QStringLiteral("kvTemp-%1*").arg(user.Uid())}, QDir::Dirs | QDir::Hidden))
    QDir(QStringLiteral("/tmp/") + name).removeRecursively();
}

TEST(UserTempFolder, IsTheUsersOwnWhateverAnotherUserPlantedInTmp) {
  const TestUser user, other;
  if (!user.Ok() || !other.Ok()) GTEST_SKIP() << user.Error().toStdString() << other.Error().toStdString();
  EnvGuard tmpdir("TMPDIR", "");
  EnvGuard runtime("XDG_RUNTIME_DIR", "");
  const QString per_user = QStringLiteral("/tmp/kvTemp-%1/").arg(user.Uid());

  // Nothing planted: a folder of the user's own under /tmp, closed to everyone else.
  QString folder = TempFolderOf(user);
  EXPECT_EQ(folder, per_user);
  EXPECT_TRUE(OwnedBy(folder, user));
  RemoveUserFolders(user);

  // The other user took the shared names first (the per-user name included, open to all).
  const QByteArray squat = QFile::encodeName(per_user.chopped(1));
  const bool made_shared = !QFileInfo::exists(QStringLiteral("/tmp/kvCrReps"));
  ASSERT_EQ(other.Run([&] {
    if (::mkdir(squat.constData(), 0777) != 0 || ::chmod(squat.constData(), 0777) != 0) return 1;
    if (::mkdir("/tmp/kvCrReps", 0777) == 0 && ::chmod("/tmp/kvCrReps", 0777) != 0) return 2;
    return 0;
  }),
            0);
  folder = TempFolderOf(user);
  EXPECT_TRUE(OwnedBy(folder, user));
  EXPECT_TRUE(folder.startsWith(per_user.chopped(1) + u'-')) << folder.toStdString();
  EXPECT_EQ(TempFolderOf(user), folder) << "every process of the user must agree on it";
  ::rmdir(squat.constData());
  if (made_shared) ::rmdir("/tmp/kvCrReps");
  RemoveUserFolders(user);

  // $TMPDIR counts only when it is the user's and closed to other writers.
  {
    EnvGuard shared("TMPDIR", "/tmp");
    folder = TempFolderOf(user);
    EXPECT_TRUE(OwnedBy(folder, user));
    EXPECT_NE(folder, QStringLiteral("/tmp/"));
  }
  TempDir own;
  ASSERT_EQ(::chown(QFile::encodeName(own.Path()).constData(), user.Uid(), user.Gid()), 0);
  {
    EnvGuard chosen("TMPDIR", QFile::encodeName(own.Path()).toStdString());
    EXPECT_EQ(TempFolderOf(user), own.Path());
    // The user's own, closed to others, but not writable (or not enterable) by the user:
    // of no use, the next candidate of the rule is taken.
    for (const mode_t mode : {0500, 0600}) {
      ::chmod(QFile::encodeName(own.Path()).constData(), mode);
      folder = TempFolderOf(user);
      EXPECT_TRUE(OwnedBy(folder, user)) << std::oct << mode;
      EXPECT_EQ(folder, per_user) << std::oct << mode;
    }
    ::chmod(QFile::encodeName(own.Path()).constData(), 0700);
  }
  RemoveUserFolders(user);
}

}  // namespace
