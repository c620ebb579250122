#include "report/daily_limit.h"

#include "host/log.h"
#include "report_env.h"
#include "support/test_user.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <vector>

using tolvex::report::GetLimitFolder;
using tolvex::report::IsDumpLimitReached;
using tolvex::report::kDailyDumpLimit;
using tolvex::report::SyncLimitBooking;
using tolvex::report::TReportData;
using namespace tolvex::test;

namespace {

constexpr qint64 kDay = 86400;

qint64 DayValue(const QDate& date) { return QDate(1970, 1, 1).daysTo(date) * kDay; }
qint64 Today() { return DayValue(QDate::currentDate()); }

TReportData Report(const QString& exe = QStringLiteral("/opt/product/app.bin"), uint32_t code = 11) {
  TReportData report;
  report.ExeName = exe.toStdString();
  report.ExCode = code;
  return report;
}

QByteArray Section(const QString& name, qint64 date, const QString& count) {
  return QStringLiteral("[%1]\r\nDate=%2\r\nCount=%3\r\n").arg(name).arg(date).arg(count).toUtf8();
}

class DailyLimit : public ::testing::Test {
 protected:
  QString LimitFile(const QString& name = QStringLiteral("app.bin")) const {
    return QString::fromStdString(GetLimitFolder()) + QStringLiteral("KvExceptions_") + name + QStringLiteral(".ini");
  }
  void Prepare(const QByteArray& bytes) const {
    QDir().mkpath(QString::fromStdString(GetLimitFolder()));
    WriteFileBytes(LimitFile(), bytes);
  }
  // True when the entries hold an exception block at "IsDumpLimitReached" naming `text`.
  bool LoggedAtLimit(const QString& text) const {
    for (const QString& entry : env_.NewLogEntries())
      if (entry.startsWith(QLatin1String("IsDumpLimitReached\r\nException:")) && entry.contains(text)) return true;
    return false;
  }
  ReportEnv env_;
};

TEST_F(DailyLimit, FirstReportCreatesSharedFolderAndBooksOne) {
  EXPECT_EQ(QString::fromStdString(GetLimitFolder()), env_.AllUsers() + QStringLiteral("Norvalis/"));
  EXPECT_FALSE(IsDumpLimitReached(Report()));
  EXPECT_EQ(ReadFileBytes(LimitFile()), Section(QStringLiteral("app.bin_0000000B"), Today(), QStringLiteral("1")));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(QString::fromStdString(GetLimitFolder())).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 01777u);  // shared by all users, each file kept to its owner
  EXPECT_TRUE(env_.NewLogEntries().isEmpty());
}

// The booking reaches the disk after the dump: a flush that fails (the file replaced by a
// link meanwhile) is logged, never raised and never follows the link.
TEST_F(DailyLimit, BookingIsFlushedLaterAndAFailedFlushIsOnlyLogged) {
  EXPECT_FALSE(IsDumpLimitReached(Report()));
  SyncLimitBooking();
  SyncLimitBooking();  // nothing booked since
  EXPECT_TRUE(env_.NewLogEntries().isEmpty());

  EXPECT_FALSE(IsDumpLimitReached(Report()));
  const QString target = env_.Dir().File(QStringLiteral("elsewhere.ini"));
  WriteFileBytes(target, "kept");
  ASSERT_TRUE(QFile::remove(LimitFile()));
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(LimitFile()).constData()), 0);
  SyncLimitBooking();
  const QStringList entries = env_.NewLogEntries();
  ASSERT_EQ(entries.size(), 1);
  EXPECT_TRUE(entries[0].startsWith(QStringLiteral("SyncLimitBooking: cannot flush '") + LimitFile()))
      << entries[0].toStdString();
  EXPECT_EQ(ReadFileBytes(target), "kept");
}

TEST_F(DailyLimit, TwentiethPassesAndTwentyFirstLeavesTheFileUntouched) {
  for (int i = 1; i <= 20; ++i) ASSERT_FALSE(IsDumpLimitReached(Report())) << "report " << i;
  const QByteArray booked = ReadFileBytes(LimitFile());
  EXPECT_EQ(booked, Section(QStringLiteral("app.bin_0000000B"), Today(), QStringLiteral("20")));
  struct stat before {
  }, after{};
  ::stat(QFile::encodeName(LimitFile()).constData(), &before);
  EXPECT_TRUE(IsDumpLimitReached(Report()));
  EXPECT_TRUE(IsDumpLimitReached(Report()));
  EXPECT_EQ(ReadFileBytes(LimitFile()), booked);
  ::stat(QFile::encodeName(LimitFile()).constData(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);  // not even rewritten
}

TEST_F(DailyLimit, StoredDateAndCountDecide) {
  const QString section = QStringLiteral("app.bin_0000000B");
  struct Case {
    QString date, count;
    bool refused;
    QString date_after, count_after;  // when booked
  };
  const QString today = QString::number(Today());
  const QString later_today = QString::number(Today() + 23 * 3600);
  const QString yesterday = QString::number(Today() - kDay);
  const QString tomorrow = QString::number(Today() + kDay);
  const Case cases[] = {
      {today, QStringLiteral("19"), false, today, QStringLiteral("20")},
      {today, QStringLiteral("20"), true, {}, {}},
      {today, QStringLiteral("500"), true, {}, {}},
      {later_today, QStringLiteral("20"), true, {}, {}},  // any time of the day counts as the day
      {today, QStringLiteral("many"), false, today, QStringLiteral("1")},
      {today, QStringLiteral(""), false, today, QStringLiteral("1")},
      {yesterday, QStringLiteral("500"), false, today, QStringLiteral("1")},
      {tomorrow, QStringLiteral("500"), false, today, QStringLiteral("1")},
      {QStringLiteral("0"), QStringLiteral("500"), false, today, QStringLiteral("1")},
      {QStringLiteral("-86400"), QStringLiteral("500"), false, today, QStringLiteral("1")},
      {QStringLiteral("soon"), QStringLiteral("500"), false, today, QStringLiteral("1")},
  };
  for (const Case& c : cases) {
    const QByteArray before = QStringLiteral("[%1]\r\nDate=%2\r\nCount=%3\r\n").arg(section, c.date, c.count).toUtf8();
    Prepare(before);
    EXPECT_EQ(IsDumpLimitReached(Report()), c.refused) << before.toStdString();
    const QByteArray expected =
        c.refused
            ? before
            : QStringLiteral("[%1]\r\nDate=%2\r\nCount=%3\r\n").arg(section, c.date_after, c.count_after).toUtf8();
    EXPECT_EQ(ReadFileBytes(LimitFile()), expected) << before.toStdString();
  }
  EXPECT_TRUE(env_.NewLogEntries().isEmpty());
}

TEST_F(DailyLimit, CodesAreCountedApartAndNamesShareOneFile) {
  const QByteArray full = Section(QStringLiteral("app.bin_C0000005"), Today(), QStringLiteral("20"));
  Prepare(full);
  EXPECT_TRUE(IsDumpLimitReached(Report(QStringLiteral("/opt/a/app.bin"), 0xC0000005)));
  EXPECT_FALSE(IsDumpLimitReached(Report(QStringLiteral("/opt/a/app.bin"), 0x0EEDFADE)));
  // Another folder, same file name: the same file and the same count.
  EXPECT_FALSE(IsDumpLimitReached(Report(QStringLiteral("/usr/other/app.bin"), 0x0EEDFADE)));
  EXPECT_TRUE(IsDumpLimitReached(Report(QStringLiteral("/usr/other/app.bin"), 0xC0000005)));
  EXPECT_EQ(ReadFileBytes(LimitFile()),
            full + Section(QStringLiteral("app.bin_0EEDFADE"), Today(), QStringLiteral("2")));
  EXPECT_EQ(QDir(QString::fromStdString(GetLimitFolder())).entryList(QDir::Files | QDir::Hidden).size(),
            1);  // no temporary file left
}

TEST_F(DailyLimit, FailuresAreLoggedAndNeverRefuse) {
  // A symbolic link at the limit file is not followed: neither read nor replaced.
  const QString target = env_.Dir().File(QStringLiteral("elsewhere.ini"));
  const QByteArray full = Section(QStringLiteral("app.bin_0000000B"), Today(), QStringLiteral("20"));
  WriteFileBytes(target, full);
  QDir().mkpath(QString::fromStdString(GetLimitFolder()));
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(LimitFile()).constData()), 0);
  EXPECT_FALSE(IsDumpLimitReached(Report()));
  EXPECT_EQ(ReadFileBytes(target), full);
  EXPECT_TRUE(QFileInfo(LimitFile()).isSymLink());
  EXPECT_TRUE(LoggedAtLimit(QStringLiteral("KvExceptions_app.bin.ini")));

  // Names that cannot make one file in the limit folder or one section of it.
  for (const QString& exe :
       {QString(), QStringLiteral("/opt/product/"), QStringLiteral("/opt/.."), QStringLiteral("/opt/."),
        QStringLiteral("/opt/a]b"), QStringLiteral("/opt/ lead"), QStringLiteral("/opt/line\nbreak")}) {
    EXPECT_FALSE(IsDumpLimitReached(Report(exe))) << exe.toStdString();
    const QString name = exe.mid(exe.lastIndexOf(u'/') + 1);
    EXPECT_TRUE(LoggedAtLimit(QStringLiteral("\"%1\" cannot name a limit file").arg(name))) << exe.toStdString();
  }
  EXPECT_EQ(QDir(QString::fromStdString(GetLimitFolder())).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
            1);
}

TEST_F(DailyLimit, FolderThatCannotBeMadeDoesNotRefuse) {
  // The all-users folder is a plain file: nothing can be created below it.
  const QString blocker = env_.Dir().File(QStringLiteral("blocker"));
  WriteFileBytes(blocker, "x");
  EnvGuard allusers("NORVA_ALLUSERS_DIR", QFile::encodeName(blocker).toStdString());
  for (int i = 0; i < 25; ++i) ASSERT_FALSE(IsDumpLimitReached(Report()));
  EXPECT_TRUE(LoggedAtLimit(QStringLiteral("Cannot create the limit folder")));
}

// Root writes into read-only folders, so the check runs as a real unprivileged user.
TEST_F(DailyLimit, FolderThatCannotBeWrittenDoesNotRefuse) {
  const TestUser user;
  if (!user.Ok()) GTEST_SKIP() << user.Error().toStdString();
  QDir().mkpath(QString::fromStdString(GetLimitFolder()));
  for (const QString& folder : {env_.Dir().Path(), env_.AllUsers()})
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
  ASSERT_EQ(::chmod(GetLimitFolder().c_str(), 0555), 0);
  tolvex::host::LogTrace("checking as another user");  // the log is open before the switch
  EXPECT_EQ(user.Run([] { return IsDumpLimitReached(Report()) ? 1 : 0; }), 0);
  EXPECT_FALSE(QFile::exists(LimitFile()));
  EXPECT_TRUE(LoggedAtLimit(QStringLiteral("KvExceptions_app.bin.ini")));
}

// The limit folder is shared by every user: what another user can put there (a pipe, a
// huge file, a count of their own) is logged and refuses nothing, and the check never
// blocks on it.
TEST_F(DailyLimit, FilesOtherUsersCanPlantNeverBlockNorRefuse) {
  const TestUser other;
  if (!other.Ok()) GTEST_SKIP() << other.Error().toStdString();
  for (const QString& folder : {env_.Dir().Path(), env_.AllUsers()}) {
    QDir().mkpath(folder);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
  }
  const QByteArray full = Section(QStringLiteral("app.bin_0000000B"), Today(), QStringLiteral("20"));
  const QByteArray path = QFile::encodeName(LimitFile());
  const struct {
    const char* what;
    std::function<int()> plant;  // run as the other user
    bool as_other;
    QString logged;
  } cases[] = {
      {"a named pipe", [&] { return ::mkfifo(path.constData(), 0666) == 0 ? 0 : 1; }, true,
       QStringLiteral("not a plain file")},
      {"a full count of another user",
       [&] {
         WriteFileBytes(LimitFile(), full);
         return ::chmod(path.constData(), 0644) == 0 ? 0 : 1;
       },
       true, QStringLiteral("belongs to another user")},
      {"a file of 256 MB",
       [&] {
         WriteFileBytes(LimitFile(), full);
         return ::truncate(path.constData(), 256 << 20) == 0 ? 0 : 1;
       },
       false, QStringLiteral("is larger than 65536 bytes")},
  };
  for (const auto& c : cases) {
    QDir(QString::fromStdString(GetLimitFolder())).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(GetLimitFolder())));
    ASSERT_EQ(::chmod(QFile::encodeName(QString::fromStdString(GetLimitFolder())).constData(), 01777), 0);
    ASSERT_EQ(c.as_other ? other.Run(c.plant) : c.plant(), 0) << c.what;
    struct stat before {};
    ASSERT_EQ(::lstat(path.constData(), &before), 0) << c.what;
    tolvex::host::LogTrace("checking");  // the log is open before the fork
    // In a child of its own, bounded: a check that blocks is ended and fails the case.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(IsDumpLimitReached(Report()) ? 1 : 0);
    int status = -1;
    for (int waited = 0; waited < 10000 && ::waitpid(child, &status, WNOHANG) == 0; waited += 5) ::usleep(5000);
    if (::waitpid(child, &status, WNOHANG) == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << c.what << ": the check did not end within 10 s";
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": refused or failed, status " << status;
    struct stat after {};
    ASSERT_EQ(::lstat(path.constData(), &after), 0) << c.what;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": replaced";
    EXPECT_EQ(after.st_size, before.st_size) << c.what << ": rewritten";
    EXPECT_TRUE(LoggedAtLimit(c.logged)) << c.what;
  }
}

// Runs booking at the same moment count every booking once: exactly twenty pass.
TEST_F(DailyLimit, SimultaneousChecksBookEachReportOnce) {
  constexpr int kRuns = 40;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kRuns; ++i) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(go[1]);
      char byte;
      if (::read(go[0], &byte, 1) != 0) ::_exit(3);  // everyone starts when the pipe closes
      ::_exit(IsDumpLimitReached(Report()) ? 1 : 0);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);
  int passed = 0, refused = 0;
  for (const pid_t child : children) {
    int status = 0;
    // Bounded: every check gives up on the lock within seconds.
    for (int waited = 0; waited < 60000 && ::waitpid(child, &status, WNOHANG) == 0; waited += 5) ::usleep(5000);
    if (::waitpid(child, &status, WNOHANG) == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++passed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1) ++refused;
  }
  EXPECT_EQ(passed, kDailyDumpLimit);
  EXPECT_EQ(refused, kRuns - kDailyDumpLimit);
  EXPECT_EQ(ReadFileBytes(LimitFile()), Section(QStringLiteral("app.bin_0000000B"), Today(), QStringLiteral("20")));
  EXPECT_TRUE(env_.NewLogEntries().isEmpty()) << env_.NewLogEntries().join(u'\n').toStdString();
}

// The shared folder lets every user add a file, but a file stays its owner's: another
// user's check is logged and refuses nothing, and the owner's count is left as it was.
TEST_F(DailyLimit, AnotherUsersFileIsNeitherRefusingNorRewritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  ASSERT_FALSE(IsDumpLimitReached(Report()));
  const QByteArray booked = ReadFileBytes(LimitFile());
  for (const QString& folder : {env_.Dir().Path(), env_.AllUsers()})
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
  tolvex::host::LogTrace("booking as another user");  // the log is open before the switch
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    ::_exit(IsDumpLimitReached(Report()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFileBytes(LimitFile()), booked);
  EXPECT_TRUE(LoggedAtLimit(QStringLiteral("KvExceptions_app.bin.ini")));
}

// The day rolls over at local midnight: in a zone far from UTC, a file booked on the UTC
// date is of another local day.
TEST_F(DailyLimit, TodayIsTheLocalCalendarDate) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const bool ahead = now.time().hour() >= 12;  // UTC+14 is on the next date from 10:00 UTC on
  const QDate local = now.addSecs(ahead ? 14 * 3600 : -12 * 3600).date();
  ASSERT_NE(local, now.date());
  Prepare(Section(QStringLiteral("app.bin_0000000B"), DayValue(now.date()), QStringLiteral("20")));
  {
    EnvGuard tz("TZ", ahead ? "<+14>-14" : "<-12>+12");
    ::tzset();
    EXPECT_FALSE(IsDumpLimitReached(Report()));
  }
  ::tzset();
  EXPECT_EQ(ReadFileBytes(LimitFile()),
            Section(QStringLiteral("app.bin_0000000B"), DayValue(local), QStringLiteral("1")));
}

}  // namespace
