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
  const auto ini = ProfileIni::FromText(
      "; comment\r\n[App.exe_0000000B]\r\n  Date = 86400 \r\nCount=x\r\ncount=7\r\n[other]\r\nDate=\"quoted\"\r\n");
  EXPECT_EQ(ini.ReadString("app.EXE_0000000b", "DATE"), "86400");
  EXPECT_EQ(ini.ReadInteger("App.exe_0000000B", "Count", -1), -1);  // first key wins
  EXPECT_EQ(ini.ReadString("other", "Date"), "quoted");
  EXPECT_EQ(ini.ReadInteger("none", "Date", 5), 5);
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"App.exe_0000000B", "other"}));
}

TEST(ProfileIni, WritesChangeOnlyWhatWasWritten) {
  auto ini = ProfileIni::FromText("[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n");
  ini.WriteString("A", "X", "10");
  ini.WriteString("a", "z", "3");
  ini.WriteString("c", "w", "4");
  EXPECT_EQ(ini.ToText(), "[a]\r\nX=10\r\nz=3\r\n\r\n[b]\r\ny=2\r\n[c]\r\nw=4\r\n");
}

TEST(ProfileIni, TrimsUnicodeSpacesAndKeepsOtherBytesAsTheyAre) {
  TempDir dir;
  const QString path = dir.File(QStringLiteral("limit.ini"));
  // A mark opens the file; U+3000 and U+00A0 are white space around names and values;
  // numbers may carry blanks inside quotes and a "+".
  WriteFileBytes(path,
                 "\xEF\xBB\xBF[s]\r\n\xE3\x80\x80k = v\xC2\xA0w\xC2\xA0\r\nn=\" 7 \"\r\np=+5\r\nq=+-5\r\nr=0x10\r\n"
                 "raw=\xFF\xFE\r\n");
  auto ini = ProfileIni::Load(path.toStdString());
  EXPECT_EQ(ini.ReadString("S", "K"), "v\xC2\xA0w");
  const struct {
    const char* key;
    int64_t value;
  } numbers[] = {{"n", 7}, {"p", 5}, {"q", -1}, {"r", -1}, {"raw", -1}};
  for (const auto& n : numbers) EXPECT_EQ(ini.ReadInteger("s", n.key, -1), n.value) << n.key;
  // Bytes that are not UTF-8 go through a save unchanged, the mark does not come back.
  ini.WriteString("s", "n", "8");
  ini.Save(path.toStdString());
  EXPECT_EQ(
      ReadFileBytes(path),
      QByteArray("[s]\r\n\xE3\x80\x80k = v\xC2\xA0w\xC2\xA0\r\nn=8\r\np=+5\r\nq=+-5\r\nr=0x10\r\nraw=\xFF\xFE\r\n"));
}

TEST(ProfileIni, SaveReplacesTheFileWholeWithPrivateMode) {
  TempDir dir;
  const QString path = dir.File(QStringLiteral("limit.ini"));
  auto ini = ProfileIni::Load(path.toStdString());  // missing file: empty
  ini.WriteString("s", "k", "v");
  ini.Save(path.toStdString());
  EXPECT_EQ(ReadFileBytes(path), QByteArray("[s]\r\nk=v\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ProfileIni::Load(path.toStdString()).ReadString("S", "K"), "v");
  // No temporary file is left behind.
  EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(ProfileIni, RefusesSymbolicLinksAndKeepsTheOldFileOnFailure) {
  TempDir dir;
  const QString target = dir.File(QStringLiteral("target.ini"));
  const QString link = dir.File(QStringLiteral("link.ini"));
  WriteFileBytes(target, "[s]\r\nk=secret\r\n");
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
  EXPECT_THROW(ProfileIni::Load(link.toStdString()), ProfileIniError);

  // Failures leave no temporary file and raise: a missing folder, and a target that
  // cannot be replaced (a folder in its place; this works for root too).
  auto ini = ProfileIni::FromText("[s]\r\nk=2\r\n");
  EXPECT_THROW(ini.Save(dir.File(QStringLiteral("missing/x.ini")).toStdString()), ProfileIniError);
  const QString blocked = dir.File(QStringLiteral("blocked.ini"));
  ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
  EXPECT_THROW(ini.Save(blocked.toStdString()), ProfileIniError);
  EXPECT_TRUE(QFileInfo(blocked).isDir());
  EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);  // target and link
}

}  // namespace
