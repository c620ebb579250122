/*
 * Exercises the helpers that make folders and files only their owner can use, on real paths in a
 * temporary directory that each test makes for itself. EnsurePrivateFolder and CreatePrivateFile
 * raise PrivatePathError on refusal, while MakeFolderPath returns an errno code and names the
 * failing part through an out parameter. Modes are read back with ModeOf, which asks the system
 * directly and not the helpers under test.
 */
#include "platform/private_files.h"

#include "platform/paths.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

using tolvex::platform::EnsurePrivateFolder;
using tolvex::platform::PrivatePathError;

namespace {

mode_t GetUmask() {
  // The mask can only be read by setting it, so it is zero for a moment and then put back. It
  // belongs to the whole process: a file made by another thread in between would get an unmasked
  // mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

mode_t ModeOf(const QString& path) {
  // Zeroed first, so a path that lstat cannot read gives mode 0, which matches no mode expected
  // here.
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 07777;
}

TEST(PrivateFiles, FolderIsCreatedWithParentsAndNarrowedTo0700) {
  tolvex::test::TempDir dir;
  const QString folder = dir.File(QStringLiteral("a/b/kvCrReps/"));
  EnsurePrivateFolder(folder.toStdString());
  EXPECT_EQ(ModeOf(folder), 0700u);
  ::chmod(QFile::encodeName(folder).constData(), 0777);
  EnsurePrivateFolder(folder.toStdString());  // an existing folder of ours is narrowed again
  EXPECT_EQ(ModeOf(folder), 0700u);
}

// What is missing is made from the top with the mode asked for; what is there must be a
// folder (a link to one will do), and a failure names the part that failed.
TEST(PrivateFiles, FolderPathsAreMadeAsMkdirPMakesThem) {
  tolvex::test::TempDir dir;
  const std::string root = dir.Path().toStdString();
  ASSERT_TRUE(QFile(dir.File(QStringLiteral("file"))).open(QIODevice::WriteOnly));
  // The link is made before its target: symlink does not check that x exists, and the mkpath below
  // turns it into a link to a folder.
  ASSERT_EQ(::symlink((root + "x").c_str(), (root + "link").c_str()), 0);
  ASSERT_TRUE(QDir().mkpath(dir.File(QStringLiteral("x"))));
  struct Case {
    std::string path;
    int code;
    std::string failed;
  } const cases[] = {
      {"x/new/deeper/", 0, ""},  // a trailing slash makes no difference
      {"x/new/deeper", 0, ""},   // all there now
      {"link/through", 0, ""},
      {"file/below", ENOTDIR, "file"},
  };
  for (const Case& c : cases) {
    std::string failed;
    EXPECT_EQ(tolvex::platform::MakeFolderPath(root + c.path, 0750, &failed), c.code) << c.path;
    EXPECT_EQ(failed, c.failed.empty() ? "" : root + c.failed) << c.path;
  }
  // The mode asked for is still cut by the process mask: 0750 under a mask of 077 leaves 0700.
  EXPECT_EQ(ModeOf(dir.File(QStringLiteral("x/new/deeper"))), 0750u & ~GetUmask());
  EXPECT_TRUE(QFileInfo(dir.File(QStringLiteral("x/through"))).isDir());
}

TEST(PrivateFiles, SymbolicLinksAndForeignFoldersAreRefused) {
  tolvex::test::TempDir dir;
  const QString real = dir.File(QStringLiteral("real"));
  const QString link = dir.File(QStringLiteral("kvCrReps"));
  ASSERT_TRUE(QDir().mkpath(real));
  ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()), 0);
  // With a slash at its end the path resolves to the folder behind the link, so a plain lstat
  // would miss the link; it must be refused all the same.
  EXPECT_THROW(EnsurePrivateFolder((link + u'/').toStdString()), PrivatePathError);
  tolvex::test::WriteFileBytes(dir.File(QStringLiteral("file")), "x");
  EXPECT_THROW(EnsurePrivateFolder(dir.File(QStringLiteral("file")).toStdString()), PrivatePathError);
  // Only root can give a folder to another owner, so other users skip this case.
  if (::geteuid() == 0) {
    const QString foreign = dir.File(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkpath(foreign));
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    EXPECT_THROW(EnsurePrivateFolder(foreign.toStdString()), PrivatePathError);
  }
}

TEST(PrivateFiles, FilesAre0600AndLinksAreNotFollowed) {
  tolvex::test::TempDir dir;
  const QString path = dir.File(QStringLiteral("Dump.dmp"));
  const int fd = tolvex::platform::CreatePrivateFile(path.toStdString());
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(ModeOf(path), 0600u);
  const QString victim = dir.File(QStringLiteral("victim"));
  tolvex::test::WriteFileBytes(victim, "keep");
  const QString link = dir.File(QStringLiteral("ExtraData.xml"));
  ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()), 0);
  EXPECT_THROW(tolvex::platform::CreatePrivateFile(link.toStdString()), PrivatePathError);
  // Unchanged bytes show that the refusal came before the target could be truncated through the
  // link.
  EXPECT_EQ(tolvex::test::ReadFileBytes(victim), QByteArray("keep"));
  // Anything but a plain file is refused without blocking or changing its mode.
  const QString fifo = dir.File(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  EXPECT_THROW(tolvex::platform::CreatePrivateFile(fifo.toStdString()), PrivatePathError);
  EXPECT_EQ(ModeOf(fifo), 0644u);
}

TEST(PrivateFiles, PathsAreTheBytesTheSystemUses) {
  // A folder name that is not UTF-8 (Latin-1 "\xE4") is used as it is, also in the error text.
  tolvex::test::TempDir dir;
  // Built as std::string, since a QString would not keep the lone byte E4.
  const std::string folder = dir.Path().toStdString() + "r\xE4ports/";
  EnsurePrivateFolder(folder);
  const std::string file = folder + "Dump.dmp";
  ::close(tolvex::platform::CreatePrivateFile(file));
  EXPECT_TRUE(tolvex::platform::FileExists(file));
  EXPECT_EQ(tolvex::platform::FileNamePart(file), "Dump.dmp");
  EXPECT_EQ(tolvex::platform::FolderPart(file), folder);
  EXPECT_TRUE(tolvex::platform::RemoveFileIfExists(file));
  EXPECT_FALSE(tolvex::platform::PathExists(file));
  try {
    tolvex::platform::MakeFilePrivate(file);
    ADD_FAILURE() << "no error for a missing file";
  } catch (const PrivatePathError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot restrict file '" + file + "': No such file or directory");
  }
}

}  // namespace
