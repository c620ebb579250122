// The thread base: the process-wide name registry, the names debuggers see and the
// trace lines of a thread object's life.
#include "ui/forms/kv_thread.h"

#include "host/log.h"
#include "support/log_file.h"
#include "support/registry_fixture.h"
#include "support/temp_dir.h"

#include <pthread.h>

#include <QDeadlineTimer>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

namespace tolvex::forms {
namespace {

// Reports from inside Execute which names the running thread carries. seen_name and
// registered_name are plain fields, so a test may read them only after wait() has shown that the
// thread ended.
class NamedThread : public TKvThread {
 public:
  explicit NamedThread(const QString& name) : TKvThread(name) {}
  // The wait belongs in this destructor: once the base destructor runs, the Execute override and
  // the fields it writes are already gone.
  ~NamedThread() override { WaitForEnd(); }
  std::atomic<bool> ran{false};
  QByteArray seen_name;
  QString registered_name;

 protected:
  void Execute() override {
    // Zero-filled, so a failed name query leaves an empty string; Linux needs at least 16 bytes
    // here, 15 for the name and one for the terminator.
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen_name = name;
    registered_name = RegisteredThreadName(CurrentThreadID());
    ran = true;
  }
};

TEST(ThreadNames, DebuggerNamesAreCutTo15BytesWithoutSplittingACharacter) {
  // The first name has 17 bytes and loses its last two; the second has 13 and passes unchanged.
  EXPECT_EQ(DebuggerThreadName(QStringLiteral("TSendReportThread")), QByteArray("TSendReportThre"));
  EXPECT_EQ(DebuggerThreadName(QStringLiteral("TFrontChecker")), QByteArray("TFrontChecker"));
  // 14 ASCII bytes, then a two-byte character: cutting at 15 would split it.
  EXPECT_EQ(DebuggerThreadName(QStringLiteral("ABCDEFGHIJKLMN\u00e9x")), QByteArray("ABCDEFGHIJKLMN"));
  EXPECT_EQ(DebuggerThreadName(QString()), QByteArray());
}

TEST(ThreadNames, TheSameThreadIdentifierKeepsOneEntryWithTheNewerName) {
  const uint32_t tid = 0x7ffffff0u;  // no real thread: naming it fails quietly
  RegisterThreadName(tid, QStringLiteral("First"), pthread_self());
  RegisterThreadName(tid, QStringLiteral("Second"), pthread_self());
  EXPECT_EQ(RegisteredThreadEntries(tid), 1);
  EXPECT_EQ(RegisteredThreadName(tid), QStringLiteral("Second"));
  UnregisterThreadName(tid);
  EXPECT_EQ(RegisteredThreadEntries(tid), 0);
  UnregisterThreadName(tid);  // nothing left: no effect
  // Both registrations were given this thread's own handle, so its name is set again here; the 14
  // bytes fit the limit of 15.
  pthread_setname_np(pthread_self(), "kv_thread_test");
}

TEST(KvThread, RegistersNamesAndTracesTheLifeOfTheThread) {
  test::TempDir logs;
  test::LoggingOnMachine logging(logs.Path());
  host::ApplyLoggingSwitchFromRegistry();
  // Declared outside the block, because the identifier is still needed after the thread object is
  // destroyed.
  uint32_t tid = 0;
  {
    NamedThread thread(QStringLiteral("TSendReportThread"));
    EXPECT_EQ(thread.ThreadID(), 0u) << "no thread before Start";
    thread.Start();
    thread.Start();  // a second start does nothing
    // The bounded wait makes a stuck thread a test failure here, and it must precede the reads of
    // the plain fields below.
    ASSERT_TRUE(thread.wait(QDeadlineTimer(20000)));
    tid = thread.ThreadID();
    ASSERT_NE(tid, 0u);
    EXPECT_NE(tid, CurrentThreadID());
    EXPECT_TRUE(thread.ran);
    EXPECT_EQ(thread.registered_name, QStringLiteral("TSendReportThread"));
    EXPECT_EQ(thread.seen_name, QByteArray("TSendReportThre"));
    EXPECT_EQ(RegisteredThreadName(tid), QStringLiteral("TSendReportThread")) << "registered until destroyed";
  }
  host::SetLoggingEnabled(false, false);
  // The block above has run the destructor, which must have removed the entry.
  EXPECT_EQ(RegisteredThreadEntries(tid), 0);
  const QStringList entries = logging.Entries();
  const qsizetype plus = test::FindEntry(entries, QStringLiteral("TKT+TSendReportThread:%1").arg(tid));
  const qsizetype minus = test::FindEntry(entries, QStringLiteral("TKT-TSendReportThread:%1").arg(tid));
  EXPECT_GE(plus, 0) << entries.join(u'\n').toStdString();
  // Requiring a later index than the opening line checks both that the closing line exists and
  // that it was written second.
  EXPECT_GT(minus, plus) << entries.join(u'\n').toStdString();
}

TEST(KvThread, AThreadNeverStartedEndsWithoutRunningItsWorkOrTraceLines) {
  test::TempDir logs;
  test::LoggingOnMachine logging(logs.Path());
  host::ApplyLoggingSwitchFromRegistry();
  // Held by pointer so that the destructor runs at a chosen point, while logging is still on.
  auto thread = std::make_unique<NamedThread>(QStringLiteral("Unstarted"));
  EXPECT_FALSE(thread->isRunning());
  thread.reset();  // must not hang and must not run Execute on a dying object
  host::SetLoggingEnabled(false, false);
  // The filter "TKT" matches the opening "TKT+" and the closing "TKT-" lines alike.
  EXPECT_TRUE(logging.Entries().filter(QStringLiteral("TKT")).isEmpty()) << logging.Entries().join(u'\n').toStdString();
}

}  // namespace
}  // namespace tolvex::forms
