#include "platform/profile_ini.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using tolvex::platform::ProfileIni;
using tolvex::platform::ProfileIniError;
using tolvex::test::ReadFileBytes;
using tolvex::test::TempDir;
using tolvex::test::WriteFileBytes;

namespace {

TEST(ProfileIni, ReadsLikeTheProfileFunctions) {
  const auto ini = ProfileIni::FromText(QStringLiteral(
      "; comment\r\n[App.exe_0000000B]\r\n  Date = 86400 \r\nCount=x\r\ncount=7\r\n[other]\r\nDate=\"quoted\"\r\n"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("app.EXE_0000000b"), QStringLiteral("DATE")), QStringLiteral("86400"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("App.exe_0000000B"), QStringLiteral("Count"), -1), -1);  // first key wins
  EXPECT_EQ(ini.ReadString(QStringLiteral("other"), QStringLiteral("Date")), QStringLiteral("quoted"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("none"), QStringLiteral("Date"), 5), 5);
  EXPECT_EQ(ini.SectionNames(), (QStringList{QStringLiteral("App.exe_0000000B"), QStringLiteral("other")}));
}

TEST(ProfileIni, WritesChangeOnlyWhatWasWritten) {
  auto ini = ProfileIni::FromText(QStringLiteral("[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"));
  ini.WriteString(QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("10"));
  ini.WriteString(QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("3"));
  ini.WriteString(QStringLiteral("c"), QStringLiteral("w"), QStringLiteral("4"));
  EXPECT_EQ(ini.ToText(), QStringLiteral("[a]\r\nX=10\r\nz=3\r\n\r\n[b]\r\ny=2\r\n[c]\r\nw=4\r\n"));
}

TEST(ProfileIni, SaveReplacesTheFileWholeWithPrivateMode) {
  TempDir dir;
  const QString path = dir.File(QStringLiteral("limit.ini"));
  auto ini = ProfileIni::Load(path);  // missing file: empty
  ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
  ini.Save(path);
  EXPECT_EQ(ReadFileBytes(path), QByteArray("[s]\r\nk=v\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ProfileIni::Load(path).ReadString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("v"));
  // No temporary file is left behind.
  EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(ProfileIni, RefusesSymbolicLinksAndKeepsTheOldFileOnFailure) {
  TempDir dir;
  const QString target = dir.File(QStringLiteral("target.ini"));
  const QString link = dir.File(QStringLiteral("link.ini"));
  WriteFileBytes(target, "[s]\r\nk=secret\r\n");
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
  EXPECT_THROW(ProfileIni::Load(link), ProfileIniError);

  // Failures leave no temporary file and raise: a missing folder, and a target that
  // cannot be replaced (a folder in its place; this works for root too).
  auto ini = ProfileIni::FromText(QStringLiteral("[s]\r\nk=2\r\n"));
  EXPECT_THROW(ini.Save(dir.File(QStringLiteral("missing/x.ini"))), ProfileIniError);
  const QString blocked = dir.File(QStringLiteral("blocked.ini"));
  ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
  EXPECT_THROW(ini.Save(blocked), ProfileIniError);
  EXPECT_TRUE(QFileInfo(blocked).isDir());
  EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);  // target and link
}

}  // namespace
