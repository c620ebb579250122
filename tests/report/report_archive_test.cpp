/*
 * Builds encrypted zip archives from a sample dump and an XML file with CompressReport, then opens
 * them with independent readers. The fixture writes both inputs before each test and keeps the
 * dump's bytes in memory, so that ExpectReadable can compare what Python reads back with what went
 * in. Further cases cover an archive already in place, unusual paths, and calls that must raise
 * and leave nothing behind. The settings come from the registry file of the ReportEnv member, so a
 * test changes them there before it calls CompressReport.
 */
#include "report/report_archive.h"

#include "platform/error.h"
#include "report_env.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

using tolvex::report::CompressReport;
using namespace tolvex::test;

namespace {

// An independent reader: entry names, flags, methods and contents (hex) opened with the
// given password, or {"error": ...} when the password is refused.
QJsonObject ReadArchive(const QString& archive, const QString& password) {
  // Only reading the entries stands inside the try: a refused password gives an error name and
  // exit code 0, while a file that is no zip ends the script with a nonzero code. The data key is
  // set after the last entry is read, so data and error never occur together.
  const QString script = QStringLiteral(
      "import json, sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "out = {'entries': [[i.filename, i.flag_bits, i.compress_type] for i in z.infolist()]}\n"
      "try:\n"
      "    out['data'] = [z.read(i, pwd=sys.argv[2].encode()).hex() for i in z.infolist()]\n"
      "except Exception as e:\n"
      "    out['error'] = type(e).__name__\n"
      "print(json.dumps(out))\n");
  int code = 0;
  const QByteArray out = RunPython(script, {archive, password}, &code);
  EXPECT_EQ(code, 0) << "the archive does not open";
  // When the script fails to open the archive this is an empty object, and ExpectReadable stops at
  // the count of entries, 0 instead of 2.
  return QJsonDocument::fromJson(out).object();
}

class ReportArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    dump_ = env_.Dir().File(QStringLiteral("work/Dump.dmp"));
    extra_ = env_.Dir().File(QStringLiteral("work/ExtraData.xml"));
    QDir().mkpath(env_.Dir().File(QStringLiteral("work")));
    // Something like a dump: a header, zeros, and bytes of every value.
    dump_bytes_ = QByteArray("MDMP\x93\xa7", 6) + QByteArray(200000, '\0');
    // Unsigned arithmetic is needed: 299999 * 7919 is 2375692081, beyond a 32-bit int. For i = 1
    // the value 7919 >> 3 is 989, whose low byte is 0xDD. The bytes repeat every 2048 steps, so
    // this part compresses as well, which the size check relies on.
    for (int i = 0; i < 300000; ++i) dump_bytes_ += static_cast<char>((static_cast<unsigned>(i) * 7919u) >> 3);
    WriteFileBytes(dump_, dump_bytes_);
    WriteFileBytes(extra_, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n</Root>\r\n");
  }
  void ExpectReadable(const QString& archive) const {
    const QJsonObject read = ReadArchive(archive, TestArchivePassword());
    ASSERT_FALSE(read.contains(QStringLiteral("error")))
        << read.value(QStringLiteral("error")).toString().toStdString();
    const QJsonArray entries = read.value(QStringLiteral("entries")).toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toArray()[0].toString(), QStringLiteral("Dump.dmp"));
    EXPECT_EQ(entries[1].toArray()[0].toString(), QStringLiteral("ExtraData.xml"));
    for (const auto& entry : entries) {
      EXPECT_EQ(entry.toArray()[1].toInt() & 1, 1);  // encrypted
      EXPECT_EQ(entry.toArray()[2].toInt(), 8);      // deflated
    }
    const QJsonArray data = read.value(QStringLiteral("data")).toArray();
    // Compared inside EXPECT_TRUE, so a mismatch is not printed as two texts of about a million
    // hex digits.
    EXPECT_TRUE(data[0].toString().toLatin1() == dump_bytes_.toHex());
    EXPECT_EQ(data[1].toString().toLatin1(), ReadFileBytes(extra_).toHex());
  }
  ReportEnv env_;
  QString dump_, extra_;
  QByteArray dump_bytes_;
};

TEST_F(ReportArchive, HoldsBothFilesEncryptedInOrder) {
  // None of these three folders exists yet, so the call has to make them.
  const QString archive = env_.Dir().File(QStringLiteral("reports/new/sub/report.zip"));
  ASSERT_NO_THROW(CompressReport(archive.toStdString(), dump_.toStdString(), extra_.toStdString()));
  ExpectReadable(archive);
  EXPECT_LT(QFileInfo(archive).size(), dump_bytes_.size() / 2);  // compressed
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(QDir(env_.Dir().File(QStringLiteral("reports/new/sub"))).entryList(QDir::Files | QDir::Hidden).size(), 1);

  const QJsonObject wrong = ReadArchive(archive, QStringLiteral("Mx7-Qa!r2&Zj"));
  EXPECT_TRUE(wrong.contains(QStringLiteral("error")));
  EXPECT_FALSE(wrong.contains(QStringLiteral("data")));

  // A second reader agrees on the password.
  int code = -1;
  RunPython(QStringLiteral("import subprocess, sys\n"
                           "sys.exit(subprocess.run(['unzip', '-tqq', '-P', sys.argv[2], sys.argv[1]],"
                           " timeout=60).returncode)\n"),
            {archive, TestArchivePassword()}, &code);
  // The script passes on the exit code of unzip. Where unzip cannot be started, Python ends with
  // code 1, so the check fails then too.
  EXPECT_EQ(code, 0);
}

TEST_F(ReportArchive, ReplacesAnOldArchiveAndWorksWithoutFolderPart) {
  const QString archive = env_.Dir().File(QStringLiteral("report.zip"));
  // An older archive, entries the other way round.
  ASSERT_NO_THROW(CompressReport(archive.toStdString(), extra_.toStdString(), dump_.toStdString()));
  ::chmod(QFile::encodeName(archive).constData(), 0644);
  // This call must replace both the entries and the looser mode, not reuse the file with its 0644.
  ASSERT_NO_THROW(CompressReport(archive.toStdString(), dump_.toStdString(), extra_.toStdString()));
  ExpectReadable(archive);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Without a folder part the archive lands in the current folder.
  const QString old = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(env_.Dir().File(QStringLiteral("work"))));
  // The current folder belongs to the whole process. An exception or a failed ASSERT here would
  // skip the way back and leave later tests in the wrong folder, so the outcome is only noted
  // until the old folder is set again.
  bool done = true;
  try {
    CompressReport("bare.zip", dump_.toStdString(), extra_.toStdString());
  } catch (...) {
    done = false;
  }
  QDir::setCurrent(old);
  ASSERT_TRUE(done);
  ExpectReadable(env_.Dir().File(QStringLiteral("work/bare.zip")));
}

TEST_F(ReportArchive, APathThatIsNoUtf8IsUsedAsItIs) {
  // The bytes 0xFF and 0xFE occur in no UTF-8 text, and a trip through QString would replace them.
  // The path therefore stays a std::string, and stat looks for the very same bytes.
  const std::string folder = env_.Dir().File(QStringLiteral("work")).toStdString() + "/r\xFF/";
  ASSERT_NO_THROW(CompressReport(folder + "report\xFE.zip", dump_.toStdString(), extra_.toStdString()));
  struct stat st {};
  ASSERT_EQ(::stat((folder + "report\xFE.zip").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_GT(st.st_size, 0);
}

TEST_F(ReportArchive, FailuresRaiseAndLeaveNoArchive) {
  const QString archive = env_.Dir().File(QStringLiteral("report.zip"));
  WriteFileBytes(archive, "old");
  EXPECT_THROW(CompressReport(archive.toStdString(), dump_.toStdString(),
                              env_.Dir().File(QStringLiteral("work/none.xml")).toStdString()),
               tolvex::Error);
  EXPECT_FALSE(QFile::exists(archive));
  // The folder cannot be made: a plain file stands where it should be.
  EXPECT_THROW(CompressReport(env_.Dir().File(QStringLiteral("work/Dump.dmp/report.zip")).toStdString(),
                              dump_.toStdString(), extra_.toStdString()),
               tolvex::Error);
  // A symbolic link at the archive path is removed, never written through.
  const QString target = env_.Dir().File(QStringLiteral("target"));
  WriteFileBytes(target, "keep");
  // symlink refuses a name that exists, so this step also needs the failed call above to have
  // removed the old file.
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(archive).constData()), 0);
  ASSERT_NO_THROW(CompressReport(archive.toStdString(), dump_.toStdString(), extra_.toStdString()));
  EXPECT_EQ(ReadFileBytes(target), QByteArray("keep"));
  EXPECT_FALSE(QFileInfo(archive).isSymLink());
}

TEST_F(ReportArchive, MissingPasswordSettingsRaiseWithoutTheSecret) {
  const QString archive = env_.Dir().File(QStringLiteral("report.zip"));
  for (const char* missing : {"ArchivePassword", "ScrambleAlphabet", "ScrambleTable"}) {
    // Starts from the full set each round, so exactly one setting is missing. The file changes
    // between calls in one process, so the test holds only if CompressReport reads the settings
    // anew.
    auto settings = DefaultSettings();
    settings.remove(QString::fromLatin1(missing));
    env_.WriteSettings(settings);
    try {
      CompressReport(archive.toStdString(), dump_.toStdString(), extra_.toStdString());
      ADD_FAILURE() << "archive written without " << missing;
    } catch (const tolvex::Error& error) {
      const QString text = QString::fromUtf8(error.what());
      EXPECT_TRUE(text.contains(QString::fromLatin1(missing))) << missing;
      EXPECT_FALSE(text.contains(TestArchivePassword()));
    }
    EXPECT_FALSE(QFile::exists(archive));
  }
  // A scrambled text whose first character is outside the alphabet gives no password.
  auto settings = DefaultSettings();
  settings[QStringLiteral("ArchivePassword")] = QStringLiteral("*not scrambled*");
  env_.WriteSettings(settings);
  EXPECT_THROW(CompressReport(archive.toStdString(), dump_.toStdString(), extra_.toStdString()), tolvex::Error);
  EXPECT_FALSE(QFile::exists(archive));
}

}  // namespace
