// The store of pending reports in a folder of the test's own: records that do not parse,
// the caps (count, size, age), bad input in the folder, another user's folder, and the
// off switch. Sending is covered whole-program in tests/e2e/pending_reports_test.cpp.
#include "report/pending_reports.h"

#include "host/log.h"
#include "support/env_guard.h"
#include "support/log_file.h"
#include "support/pipeline_support.h"
#include "support/registry_fixture.h"
#include "support/temp_dir.h"
#include "support/test_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace tolvex::report {
namespace {

using test::EnvGuard;
using test::ReadFileBytes;
using test::WriteFileBytes;

TPendingRecord SampleRecord() {
  TPendingRecord r;
  r.Server = "127.0.0.1:1";
  r.Made = 1700000000;
  r.Tries = 2;
  r.NextTry = 1700003600;
  r.Form.ArchiveName = "report.kvrep";
  r.Form.IssueDescription = "Zeile 1\r\nZeile 2 = \xE2\x82\xAC %41 \x1B[0m";
  r.Form.UserEmail = "user@example.invalid";
  r.Form.ExceptionCode = "11";
  r.Form.BinaryName = "/opt/sample/sample product";
  r.Form.BinaryVersion = "2.7.0.113";
  r.Form.DateTime = "1700000000";
  return r;
}

TEST(PendingRecord, ReadsBackWhatWasWrittenAndRefusesAnythingElse) {
  const TPendingRecord record = SampleRecord();
  const QByteArray text = QByteArray::fromStdString(PendingRecordText(record));
  EXPECT_EQ(text.count('\n'), 12);  // one line per value: line breaks in values are encoded
  const auto parsed = ParsePendingRecord(text.toStdString());
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->Server, record.Server);
  EXPECT_EQ(parsed->Made, record.Made);
  EXPECT_EQ(parsed->Tries, record.Tries);
  EXPECT_EQ(parsed->NextTry, record.NextTry);
  EXPECT_EQ(parsed->Form.IssueDescription, record.Form.IssueDescription);
  EXPECT_EQ(parsed->Form.BinaryName, record.Form.BinaryName);
  EXPECT_EQ(parsed->Form.DateTime, record.Form.DateTime);

  const struct {
    const char* what;
    QByteArray text;
  } bad[] = {
      {"empty", QByteArray()},
      {"foreign", QByteArray("[Something]\r\nServer=x\r\n")},
      {"truncated", text.left(text.indexOf("BinaryName"))},
      {"no equals sign", text + "garbage\r\n"},
      {"bad number", QByteArray(text).replace("Made=1700000000", "Made=17x")},
      {"never tried", QByteArray(text).replace("Tries=2", "Tries=0")},
      {"no server", QByteArray(text).replace("Server=127.0.0.1%3A1", "Server=")},
      {"archive name with a folder", QByteArray(text).replace("ArchiveName=report.kvrep", "ArchiveName=..%2Fx")},
      {"not UTF-8", QByteArray(text).replace("UserEmail=", "UserEmail=%FF")},
      {"too long", text + "X=" + QByteArray(kPendingRecordMaxBytes, 'a') + "\r\n"},
  };
  for (const auto& c : bad) EXPECT_FALSE(ParsePendingRecord(c.text.toStdString()).has_value()) << c.what;
}

// A value starting with U+FEFF and a "%" before no two hexadecimal digits read back as they
// were; bytes that are no UTF-8 are kept as U+FFFD.
TEST(PendingRecord, ValuesReadBackAsTheyWereWritten) {
  TPendingRecord record = SampleRecord();
  record.Server = "\xEF\xBB\xBFhost\xFF:1";
  const auto parsed = ParsePendingRecord(PendingRecordText(record));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->Server, "\xEF\xBB\xBFhost\xEF\xBF\xBD:1");

  std::string text = PendingRecordText(SampleRecord());
  const std::string server_line = "Server=127.0.0.1%3A1";
  text.replace(text.find(server_line), server_line.size(), "Server=100%zz%4");
  const auto literal = ParsePendingRecord(text);
  ASSERT_TRUE(literal.has_value());
  EXPECT_EQ(literal->Server, "100%zz%4");
}

TEST(PendingRecord, RetriesWaitLongerEachTime) {
  EXPECT_EQ(PendingRetryDelay(1), 15 * 60);
  EXPECT_EQ(PendingRetryDelay(2), 3600);
  EXPECT_EQ(PendingRetryDelay(3), 6 * 3600);
  EXPECT_EQ(PendingRetryDelay(4), 24 * 3600);
  EXPECT_EQ(PendingRetryDelay(40), 24 * 3600);
}

class PendingStore : public ::testing::Test {
 protected:
  PendingStore()
      : state_("XDG_STATE_HOME", (dir_.Path() + "state").toStdString()),
        hklm_("NORVA_HKLM_FILE", dir_.File("hklm.reg").toStdString()),
        log_("NORVA_LOG_FILE", dir_.File("trace.log").toStdString()) {}
  void SetUp() override { Settings({}); }
  void TearDown() override { host::UnloadLoggingModule(); }

  void Settings(const std::vector<std::pair<QString, QString>>& extra) {
    test::WriteRegistryFile(dir_.File("hklm.reg"), QStringLiteral("127.0.0.1:1"), QString(), extra);
    host::UnloadLoggingModule();
    host::ApplyLoggingSwitchFromRegistry();
  }
  QString Pending() const { return dir_.Path() + "state/Tolvex/pending/"; }
  QStringList Records() const { return QDir(Pending()).entryList({QStringLiteral("*.kvpending")}, QDir::Files); }
  QStringList Trace() const { return test::ReadLogEntries(dir_.File("trace.log")); }
  bool Traced(const QString& start, const QString& end = QString()) const {
    for (const QString& entry : Trace())
      if (entry.startsWith(start) && entry.endsWith(end)) return true;
    return false;
  }
  // A form whose archive is `bytes` bytes of filler.
  TUploadForm Form(qint64 bytes) {
    const QString archive = dir_.File(QStringLiteral("archive-%1").arg(++archives_));
    QFile file(archive);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.resize(bytes);
    TUploadForm form = SampleRecord().Form;
    form.Archive = archive.toStdString();
    return form;
  }
  // A report put into the folder by hand, as an earlier run would have left it.
  void Place(const QString& id, const TPendingRecord& record, qint64 bytes = 1000) {
    QDir().mkpath(Pending());
    WriteFileBytes(Pending() + id + ".kvpending", QByteArray::fromStdString(PendingRecordText(record)));
    WriteFileBytes(Pending() + id + ".kvrep", QByteArray(bytes, 'z'));
    ::chmod(QFile::encodeName(Pending() + id + ".kvpending").constData(), 0600);
    ::chmod(QFile::encodeName(Pending() + id + ".kvrep").constData(), 0600);
  }

  test::TempDir dir_;
  EnvGuard state_, hklm_, log_;
  int archives_ = 0;
};

TEST_F(PendingStore, KeptReportsArePrivateAndTheCapsDropTheOldestFirst) {
  // The count: the sixth report pushes out the first.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(KeepPendingReport(Form(1000)));
  QStringList records = Records();
  ASSERT_EQ(records.size(), 5);
  EXPECT_TRUE(Traced(QStringLiteral("PendingReports: Pending report "),
                     QStringLiteral(" removed: more than 5 pending reports")));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(Pending()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(QFile::encodeName(Pending() + records.first()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto kept = ParsePendingRecord(ReadFileBytes(Pending() + records.first()).toStdString());
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->Server, "127.0.0.1:1");
  EXPECT_EQ(kept->Tries, 1);
  EXPECT_EQ(kept->Form.IssueDescription, SampleRecord().Form.IssueDescription);

  // The size: 50 MB at most, the newest stay.
  QDir(Pending()).removeRecursively();
  for (int i = 0; i < 3; ++i) KeepPendingReport(Form(20LL * 1000 * 1000));
  records = Records();
  EXPECT_EQ(records.size(), 2);
  EXPECT_TRUE(Traced(QStringLiteral("PendingReports: Pending report "),
                     QStringLiteral(" removed: more than 50 MB of pending reports")));

  // The age: a report older than 14 days goes at the next look.
  QDir(Pending()).removeRecursively();
  TPendingRecord old = SampleRecord();
  old.Made = std::time(nullptr) - kPendingMaxAgeSeconds - 60;
  Place(QStringLiteral("000000000000001-old"), old);
  EXPECT_EQ(SendPendingReports(), 0);
  EXPECT_TRUE(Records().isEmpty());
  EXPECT_TRUE(Traced(QStringLiteral("PendingReports: Pending report 000000000000001-old removed: older than 14 days")));
}

TEST_F(PendingStore, WhatIsNotAPendingReportOfTheUsersIsSkippedAndTheUsersOwnRemoved) {
  TPendingRecord due = SampleRecord();
  due.Made = std::time(nullptr);
  due.NextTry = std::time(nullptr) + 3600;  // not due: nothing goes to a server here
  Place(QStringLiteral("1-open"), due);
  ::chmod(QFile::encodeName(Pending() + "1-open.kvpending").constData(), 0666);
  Place(QStringLiteral("2-truncated"), due);
  WriteFileBytes(Pending() + "2-truncated.kvpending", QByteArray::fromStdString(PendingRecordText(due)).left(40));
  Place(QStringLiteral("3-noarchive"), due);
  QFile::remove(Pending() + "3-noarchive.kvrep");
  ASSERT_EQ(::mkfifo(QFile::encodeName(Pending() + "4-fifo.kvpending").constData(), 0600), 0);
  WriteFileBytes(Pending() + "notes.txt", "not ours to send");
  // A name that is no UTF-8 is the user's junk all the same.
  ASSERT_EQ(::close(::open((Pending().toStdString() + "odd-\xFF.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600)), 0);
  Place(QStringLiteral("5-good"), due);

  EXPECT_EQ(SendPendingReports(), 0);
  EXPECT_EQ(Records(), QStringList{QStringLiteral("5-good.kvpending")});
  EXPECT_EQ(QDir(Pending()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            QStringList({QStringLiteral("5-good.kvpending"), QStringLiteral("5-good.kvrep")}));
  for (const char* name :
       {"1-open.kvpending", "2-truncated.kvpending", "3-noarchive.kvpending", "4-fifo.kvpending", "notes.txt"})
    EXPECT_TRUE(Traced(QStringLiteral("PendingReports: %1 is not a pending report").arg(QLatin1String(name)),
                       QStringLiteral("; removed")))
        << name << "\n"
        << Trace().join(u'\n').toStdString();
}

TEST_F(PendingStore, AnotherUsersFolderOrRecordIsNeverUsed) {
  const test::TestUser other;
  if (!other.Ok()) GTEST_SKIP() << other.Error().toStdString();
  TPendingRecord due = SampleRecord();
  due.Made = due.NextTry = std::time(nullptr);

  // A record of another user's in the user's folder: skipped, left alone.
  Place(QStringLiteral("1-other"), due);
  ASSERT_EQ(::chown(QFile::encodeName(Pending() + "1-other.kvpending").constData(), other.Uid(), other.Gid()), 0);
  EXPECT_EQ(SendPendingReports(), 0);
  EXPECT_TRUE(QFileInfo::exists(Pending() + "1-other.kvpending"));
  EXPECT_TRUE(
      Traced(QStringLiteral("PendingReports: 1-other.kvpending is not a pending report (the record belongs to "
                            "another user); skipped")));

  // The folder itself is another user's: nothing is read from it or kept in it.
  ASSERT_EQ(::chown(QFile::encodeName(Pending()).constData(), other.Uid(), other.Gid()), 0);
  EXPECT_EQ(SendPendingReports(), 0);
  EXPECT_TRUE(Traced(QStringLiteral("PendingReports: The folder '%1' is not the user's own; skipped").arg(Pending())));
  EXPECT_FALSE(KeepPendingReport(Form(1000)));
  EXPECT_TRUE(Traced(QStringLiteral("KeepPendingReport\r\nException: ")));
  EXPECT_EQ(Records(), QStringList{QStringLiteral("1-other.kvpending")});
}

// A record is sent only to the server it was made for; one made for another stays as it is.
// One whose next try lies further ahead than any wait was written before the clock went
// back: it is due now, not when the clock has caught up (it would never age out till then).
TEST_F(PendingStore, ARecordGoesOnlyToItsServerAndAWaitBeyondTheLongestIsOver) {
  const int64_t now = std::time(nullptr);
  TPendingRecord elsewhere = SampleRecord();
  elsewhere.Server = "reports.elsewhere.invalid";
  elsewhere.Made = elsewhere.NextTry = now;
  Place(QStringLiteral("1-elsewhere"), elsewhere);
  const QByteArray before = ReadFileBytes(Pending() + "1-elsewhere.kvpending");
  EXPECT_EQ(SendPendingReports(), 0);
  EXPECT_TRUE(
      Traced(QStringLiteral("PendingReports: Pending report 1-elsewhere was made for another server; not sent")))
      << Trace().join(u'\n').toStdString();
  EXPECT_FALSE(Traced(QStringLiteral("PendingReports: Sending pending report 1-elsewhere")));
  EXPECT_EQ(ReadFileBytes(Pending() + "1-elsewhere.kvpending"), before);
  QDir(Pending()).removeRecursively();

  // The settings' server (a closed port): the report is tried and waits its next turn.
  TPendingRecord ahead = SampleRecord();
  ahead.Made = now;
  ahead.NextTry = now + 10LL * 365 * 24 * 3600;
  Place(QStringLiteral("2-ahead"), ahead);
  EXPECT_EQ(SendPendingReports(), 0);
  EXPECT_TRUE(Traced(QStringLiteral("PendingReports: Sending pending report 2-ahead (try 3)")))
      << Trace().join(u'\n').toStdString();
  const auto retried = ParsePendingRecord(ReadFileBytes(Pending() + "2-ahead.kvpending").toStdString());
  ASSERT_TRUE(retried.has_value());
  EXPECT_EQ(retried->Tries, 3);
  EXPECT_LE(retried->NextTry, std::time(nullptr) + PendingRetryDelay(3));
}

TEST_F(PendingStore, TheOffSwitchKeepsNothing) {
  EXPECT_TRUE(KeepingUnsentReports());
  // The product's value is a dword.
  WriteFileBytes(dir_.File("hklm.reg"),
                 test::RegistryFileText({{QStringLiteral("SOFTWARE\\Norva Software GmbH"),
                                          {{QStringLiteral("GenerateDebugOutput"), quint32{1}}}},
                                         {QStringLiteral("SOFTWARE\\Norva Software GmbH\\Tolvex"),
                                          {{QStringLiteral("KeepUnsentReports"), quint32{0}}}}}));
  host::UnloadLoggingModule();
  host::ApplyLoggingSwitchFromRegistry();
  EXPECT_FALSE(KeepingUnsentReports());
  EXPECT_FALSE(KeepPendingReport(Form(1000)));
  EXPECT_FALSE(QFileInfo::exists(Pending()));
}

}  // namespace
}  // namespace tolvex::report
