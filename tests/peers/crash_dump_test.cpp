// A real crash dumped by the dump step and read back: our own structural reader, lldb and
// Breakpad's minidump_stackwalk with symbols from dump_syms.
#include "platform/minidump/minidump_writer.h"
#include "platform/minidump/thread_stopper.h"
#include "report/make_dump.h"
#include "support/dump_target_process.h"
#include "support/env_guard.h"
#include "support/minidump_file.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

using tolvex::test::DumpTarget;
using tolvex::test::MinidumpFile;
using tolvex::test::RunProgram;

namespace {

const QString kTools = QStringLiteral(TOLVEX_SOURCE_DIR "/build/tools/node_modules/minidump/bin/linux-x64/");
constexpr int kFixtureThreads = 8;
// A made-up secret in the crashed process's environment; no dump may carry it.
constexpr char kSecretName[] = "MY_DB_PASSWORD";
constexpr char kSecretValue[] = "made-up-db-password-7Qx2vL";

struct MadeDump {
  int32_t result = -1;
  bool killed = false;
  QByteArray bytes;
  mode_t mode = 0;
  pid_t tid = 0;
  MinidumpFile dump;
};

MadeDump DumpFixture(const tolvex::test::TempDir& dir, const QStringList& args, bool with_pointers = true) {
  MadeDump made;
  DumpTarget target(args);
  if (!target.Ready()) return made;
  tolvex::report::TReportData r;
  r.ProcessID = static_cast<uint32_t>(target.Pid());
  r.ThreadID = static_cast<uint32_t>(target.CrashedThread());
  r.ExPointers = with_pointers ? target.ExceptionPointers() : 0;
  r.FileName = "report.zip";
  const QString path = dir.File(QStringLiteral("Dump.dmp"));
  made.result = static_cast<int32_t>(tolvex::report::MakeDump(path.toStdString(), r));
  made.killed = target.WaitKilled();
  made.tid = target.CrashedThread();
  made.bytes = tolvex::test::ReadFileBytes(path);
  struct stat st {};
  if (::stat(path.toLocal8Bit().constData(), &st) == 0) made.mode = st.st_mode & 07777;
  made.dump = tolvex::test::ReadMinidump(made.bytes);
  return made;
}

struct MapLine {
  uint64_t start, end;
  bool exec;
  QString path;
};

std::vector<MapLine> ParseMapsStream(const MinidumpFile& f, const QByteArray& bytes) {
  std::vector<MapLine> lines;
  const auto it = f.streams.find(0x47670009);
  if (it == f.streams.end()) return lines;
  for (const QByteArray& line : bytes.mid(it->second.first, it->second.second).split('\n')) {
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() < 5) continue;
    const QList<QByteArray> range = parts[0].split('-');
    lines.push_back({range[0].toULongLong(nullptr, 16), range[1].toULongLong(nullptr, 16), parts[1].contains('x'),
                     parts.size() > 5 ? QString::fromUtf8(parts[5]) : QString()});
  }
  return lines;
}

QString BuildIdOf(const QString& file) {
  QByteArray out;
  RunProgram(QStringLiteral("readelf"), {QStringLiteral("-n"), file}, &out);
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Build ID: ([0-9a-f]+)")).match(QString::fromLatin1(out));
  return m.hasMatch() ? m.captured(1) : QString();
}

class CrashDump : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new tolvex::test::TempDir;
    tolvex::test::EnvGuard secret(kSecretName, kSecretValue);
    made_ = new MadeDump(DumpFixture(*dir_, {QString::number(kFixtureThreads)}));
  }
  static void TearDownTestSuite() {
    delete made_;
    delete dir_;
  }
  static QString DumpPath() { return dir_->File(QStringLiteral("Dump.dmp")); }

  static tolvex::test::TempDir* dir_;
  static MadeDump* made_;
};
tolvex::test::TempDir* CrashDump::dir_ = nullptr;
MadeDump* CrashDump::made_ = nullptr;

TEST_F(CrashDump, WrittenPrivatelyAndTheProcessKilled) {
  EXPECT_EQ(made_->result, 0);
  EXPECT_TRUE(made_->killed);
  EXPECT_EQ(made_->mode, 0600u);
}

TEST_F(CrashDump, StreamsThreadsAndMemoryFitTogether) {
  const MinidumpFile& f = made_->dump;
  ASSERT_TRUE(f.valid) << f.problem.toStdString();
  const std::set<uint32_t> types(f.stream_types.begin(), f.stream_types.end());
  EXPECT_EQ(types.size(), f.stream_types.size()) << "a stream type appears twice";
  for (uint32_t t : {3u, 4u, 5u, 6u, 7u, 15u, 0x47670003u, 0x47670004u, 0x47670005u, 0x47670006u, 0x47670008u,
                     0x47670009u, 0x4767000Au})
    EXPECT_TRUE(types.count(t)) << std::hex << t;
  // The crashed process's environment never leaves the machine.
  EXPECT_FALSE(types.count(0x47670007u));

  // main, the sleepers and the crashed thread
  ASSERT_EQ(f.threads.size(), static_cast<size_t>(kFixtureThreads + 2));
  EXPECT_EQ(f.threads.front().id, static_cast<uint32_t>(made_->tid));
  for (const auto& t : f.threads) {
    EXPECT_EQ(t.context_size, 1232u);
    EXPECT_EQ(t.context_flags & 0x100003u, 0x100003u);
    EXPECT_GT(t.stack.size, 0u);
    EXPECT_LE(t.stack.start, t.rsp);
    const bool listed = std::any_of(f.memory.begin(), f.memory.end(), [&](const tolvex::test::DumpRange& r) {
      return r.start == t.stack.start && r.size == t.stack.size && r.rva == t.stack.rva;
    });
    EXPECT_TRUE(listed) << "stack of thread " << t.id << " is not in the memory list";
  }
  ASSERT_TRUE(f.has_exception);
  EXPECT_EQ(f.exception_thread, static_cast<uint32_t>(made_->tid));
  EXPECT_EQ(f.exception_code, 11u);
  EXPECT_EQ(f.exception_address, 0x10u);
  // Memory ranges never overlap.
  auto ranges = f.memory;
  std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  for (size_t i = 1; i < ranges.size(); ++i) EXPECT_LE(ranges[i - 1].start + ranges[i - 1].size, ranges[i].start);
}

// The crashed thread's context is the faulting instruction in the fixture, not the handler.
TEST_F(CrashDump, CrashedThreadStartsAtTheFaultingInstruction) {
  const MinidumpFile& f = made_->dump;
  ASSERT_FALSE(f.threads.empty());
  ASSERT_FALSE(f.modules.empty());
  const auto& main = f.modules.front();
  EXPECT_TRUE(main.name.endsWith(QStringLiteral("/dump_target"))) << main.name.toStdString();
  EXPECT_GE(f.threads.front().rip, main.base);
  EXPECT_LT(f.threads.front().rip, main.base + main.size);
}

TEST_F(CrashDump, OneModulePerFileWithBuildIdCoveringItsMappings) {
  const MinidumpFile& f = made_->dump;
  const auto maps = ParseMapsStream(f, made_->bytes);
  ASSERT_FALSE(maps.empty());
  std::set<QString> names;
  for (const auto& m : f.modules) {
    EXPECT_TRUE(names.insert(m.name).second) << "twice: " << m.name.toStdString();
    ASSERT_GT(m.cv_record.size(), 4) << m.name.toStdString();
    EXPECT_EQ(m.cv_record.left(4), QByteArray("LEpB"));
    for (const auto& line : maps)
      if (line.path == m.name) {
        EXPECT_GE(line.start, m.base) << m.name.toStdString();
        EXPECT_LE(line.end, m.base + m.size) << m.name.toStdString();
      }
  }
  const QString id = BuildIdOf(QStringLiteral(DUMP_TARGET));
  ASSERT_FALSE(id.isEmpty());
  EXPECT_EQ(QString::fromLatin1(f.modules.front().cv_record.mid(4).toHex()), id);
}

// Data segments (dump type 0x409): a global the fixture set at run time is in the memory
// list at the global's address, with its value.
TEST_F(CrashDump, ModuleDataSegmentsHoldTheirGlobals) {
  const MinidumpFile& f = made_->dump;
  ASSERT_FALSE(f.modules.empty());
  ASSERT_TRUE(f.modules.front().name.endsWith(QStringLiteral("/dump_target")));
  QByteArray symbols;
  ASSERT_EQ(RunProgram(QStringLiteral("nm"), {QStringLiteral(DUMP_TARGET)}, &symbols), 0);
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^([0-9a-f]+) [bBdD] TolvexFixtureDataMarker$"),
                                                       QRegularExpression::MultilineOption)
                                        .match(QString::fromLatin1(symbols));
  ASSERT_TRUE(m.hasMatch()) << symbols.left(2000).toStdString();
  // A position-independent executable: the symbol's value is its offset from the load base.
  const uint64_t address = f.modules.front().base + m.captured(1).toULongLong(nullptr, 16);
  const auto range = std::find_if(f.memory.begin(), f.memory.end(), [&](const tolvex::test::DumpRange& r) {
    return r.start <= address && address + 8 <= r.start + r.size;
  });
  ASSERT_NE(range, f.memory.end()) << "no memory range holds 0x" << std::hex << address;
  uint64_t value = 0;
  std::memcpy(&value, made_->bytes.constData() + range->rva + (address - range->start), sizeof value);
  EXPECT_EQ(value, 0x5345474D41544144ull);
}

TEST_F(CrashDump, NoValueOfTheEnvironmentIsInTheDump) {
  ASSERT_TRUE(made_->dump.valid);
  EXPECT_FALSE(made_->bytes.contains(kSecretValue));
}

// Filtered stacks: every word left is zero or can point into code or into a stack.
TEST_F(CrashDump, StackWordsAreFiltered) {
  const MinidumpFile& f = made_->dump;
  const auto maps = ParseMapsStream(f, made_->bytes);
  std::vector<std::pair<uint64_t, uint64_t>> allowed;
  for (const auto& line : maps)
    for (const auto& t : f.threads)
      if (line.exec || (t.stack.start >= line.start && t.stack.start < line.end))
        allowed.push_back({line.start, line.end});
  size_t kept = 0;
  for (const auto& t : f.threads) {
    const QByteArray stack = made_->bytes.mid(t.stack.rva, t.stack.size);
    for (qsizetype at = 0; at + 8 <= stack.size(); at += 8) {
      uint64_t word = 0;
      std::memcpy(&word, stack.constData() + at, 8);
      if (word == 0) continue;
      ++kept;
      EXPECT_TRUE(std::any_of(allowed.begin(), allowed.end(),
                              [&](const auto& r) { return word >= r.first && word < r.second; }))
          << std::hex << word;
    }
  }
  EXPECT_GT(kept, 0u);
}

TEST_F(CrashDump, LldbWalksTheCrashedThread) {
  tolvex::test::EnvGuard python("PYTHONPATH", "/usr/lib/llvm-14/lib/python3.11/dist-packages");
  QByteArray out;
  ASSERT_EQ(
      RunProgram(QStringLiteral("lldb-14"),
                 {QStringLiteral("-b"), QStringLiteral("-c"), DumpPath(), QStringLiteral(DUMP_TARGET),
                  QStringLiteral("-o"), QStringLiteral("bt"), QStringLiteral("-o"), QStringLiteral("thread list")},
                 &out, 120000, true),
      0)
      << out.toStdString();
  const QString text = QString::fromUtf8(out);
  const qsizetype crash = text.indexOf(QStringLiteral("frame #0"));
  ASSERT_GE(crash, 0) << out.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("stop reason = signal SIGSEGV"))) << out.toStdString();
  EXPECT_TRUE(text.mid(crash, 200).contains(QStringLiteral("TolvexFixtureCrashHere"))) << out.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("frame #1: ")) &&
              text.contains(QStringLiteral("TolvexFixtureCrashingThread")));
  EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\n\\s*\\*? ?thread #\\d+: tid = "))), kFixtureThreads + 2)
      << out.toStdString();
}

TEST_F(CrashDump, StackwalkShowsCrashFramesAndModules) {
  QByteArray syms;
  ASSERT_EQ(RunProgram(kTools + QStringLiteral("dump_syms"), {QStringLiteral(DUMP_TARGET)}, &syms), 0);
  const QList<QByteArray> head = syms.left(syms.indexOf('\n')).split(' ');
  ASSERT_EQ(head.size(), 5);
  const QString store = dir_->File(QStringLiteral("symbols/"));
  const QString folder = store + QString::fromLatin1(head[4]) + u'/' + QString::fromLatin1(head[3]) + u'/';
  ASSERT_TRUE(QDir().mkpath(folder));
  tolvex::test::WriteFileBytes(folder + QString::fromLatin1(head[4]) + QStringLiteral(".sym"), syms);

  QByteArray out;
  ASSERT_EQ(RunProgram(kTools + QStringLiteral("minidump_stackwalk"), {QStringLiteral("-m"), DumpPath(), store}, &out),
            0);
  const QStringList lines = QString::fromUtf8(out).split(u'\n');
  EXPECT_TRUE(lines.contains(QStringLiteral("Crash|SIGSEGV /SEGV_MAPERR|0x10|0"))) << out.toStdString();
  const QStringList frame0 = lines.filter(QRegularExpression(QStringLiteral("^0\\|0\\|")));
  const QStringList frame1 = lines.filter(QRegularExpression(QStringLiteral("^0\\|1\\|")));
  ASSERT_EQ(frame0.size(), 1);
  ASSERT_EQ(frame1.size(), 1);
  EXPECT_TRUE(frame0[0].startsWith(QStringLiteral("0|0|dump_target|TolvexFixtureCrashHere|")))
      << frame0[0].toStdString();
  EXPECT_TRUE(frame0[0].contains(QStringLiteral("dump_target.cpp|"))) << frame0[0].toStdString();
  EXPECT_TRUE(frame1[0].startsWith(QStringLiteral("0|1|dump_target|TolvexFixtureCrashingThread|")))
      << frame1[0].toStdString();
  const QStringList modules = lines.filter(QRegularExpression(QStringLiteral("^Module\\|")));
  EXPECT_GE(modules.size(), 3);
  for (const QString& m : modules) {
    const QStringList f = m.split(u'|');
    ASSERT_GE(f.size(), 5);
    EXPECT_EQ(f[4].size(), 33) << m.toStdString();  // a real debug id from the build id
    EXPECT_NE(f[4], QStringLiteral("000000000000000000000000000000000")) << m.toStdString();
  }
  EXPECT_TRUE(modules.front().startsWith(QStringLiteral("Module|dump_target|"))) << modules.front().toStdString();
  // Every thread of the process was walked.
  EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^\\d+\\|0\\|"))).size(), kFixtureThreads + 2);
}

TEST(CrashDumpVariants, NoExceptionPointersGivesADumpWithoutExceptionStream) {
  tolvex::test::TempDir dir;
  const MadeDump made = DumpFixture(dir, {QStringLiteral("2")}, false);
  EXPECT_EQ(made.result, 0);
  EXPECT_TRUE(made.killed);
  ASSERT_TRUE(made.dump.valid) << made.dump.problem.toStdString();
  EXPECT_FALSE(made.dump.has_exception);
  EXPECT_EQ(made.dump.threads.size(), 4u);
}

// Even with stacks copied unfiltered, the environment block at the top of the main
// thread's stack (and the argument strings beside it) is left out of every range.
TEST(CrashDumpVariants, UnfilteredStacksStillLeaveTheEnvironmentOut) {
  tolvex::test::TempDir dir;
  tolvex::test::EnvGuard secret(kSecretName, kSecretValue);
  DumpTarget target({QStringLiteral("2")});
  ASSERT_TRUE(target.Ready());
  tolvex::minidump::DumpRequest request;
  request.pid = target.Pid();
  request.crashed_thread = target.CrashedThread();
  request.exception_pointers = target.ExceptionPointers();
  request.dump_type = tolvex::minidump::kWithDataSegs;
  const QByteArray path = dir.File(QStringLiteral("Dump.dmp")).toLocal8Bit();
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  try {
    tolvex::minidump::WriteMinidump(fd, request);
  } catch (const tolvex::minidump::DumpError& e) {
    FAIL() << e.what();
  }
  ::close(fd);
  const QByteArray bytes = tolvex::test::ReadFileBytes(dir.File(QStringLiteral("Dump.dmp")));
  const MinidumpFile dump = tolvex::test::ReadMinidump(bytes);
  ASSERT_TRUE(dump.valid) << dump.problem.toStdString();
  // The main thread's stack was copied (it is the one that reaches the environment).
  EXPECT_GE(dump.threads.size(), 4u);
  EXPECT_FALSE(bytes.contains(kSecretValue));
  EXPECT_FALSE(bytes.contains(QByteArray(kSecretName) + '='));
}

// A stray write wiped the product's own ELF header, program headers and build-id note in
// memory: the module list still names the executable, with the build id and size of its
// file, so lldb still finds the symbols of the crashing frame.
TEST(CrashDumpVariants, OverwrittenElfHeaderInMemoryKeepsTheExecutableInTheModuleList) {
  tolvex::test::TempDir dir;
  const MadeDump made =
      DumpFixture(dir, {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")});
  EXPECT_EQ(made.result, 0);
  EXPECT_TRUE(made.killed);
  ASSERT_TRUE(made.dump.valid) << made.dump.problem.toStdString();
  ASSERT_FALSE(made.dump.modules.empty());
  const auto& main = made.dump.modules.front();
  EXPECT_EQ(main.name, QStringLiteral(DUMP_TARGET));
  const QString id = BuildIdOf(QStringLiteral(DUMP_TARGET));
  ASSERT_FALSE(id.isEmpty());
  ASSERT_GT(main.cv_record.size(), 4);
  EXPECT_EQ(QString::fromLatin1(main.cv_record.mid(4).toHex()), id);
  for (const auto& line : ParseMapsStream(made.dump, made.bytes))
    if (line.path == main.name) {
      EXPECT_GE(line.start, main.base);
      EXPECT_LE(line.end, main.base + main.size);
    }

  tolvex::test::EnvGuard python("PYTHONPATH", "/usr/lib/llvm-14/lib/python3.11/dist-packages");
  QByteArray out;
  ASSERT_EQ(RunProgram(QStringLiteral("lldb-14"),
                       {QStringLiteral("-b"), QStringLiteral("-c"), dir.File(QStringLiteral("Dump.dmp")),
                        QStringLiteral(DUMP_TARGET), QStringLiteral("-o"), QStringLiteral("bt")},
                       &out, 120000, true),
            0)
      << out.toStdString();
  const QString text = QString::fromUtf8(out);
  const qsizetype crash = text.indexOf(QStringLiteral("frame #0"));
  ASSERT_GE(crash, 0) << out.toStdString();
  EXPECT_TRUE(text.mid(crash, 200).contains(QStringLiteral("TolvexFixtureCrashHere"))) << out.toStdString();
}

// Threads start and end all the time while the process is being stopped and dumped.
TEST(CrashDumpVariants, SurvivesThreadsThatComeAndGo) {
  tolvex::test::TempDir dir;
  for (int round = 0; round < 3; ++round) {
    const MadeDump made = DumpFixture(dir, {QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("1")});
    EXPECT_EQ(made.result, 0);
    EXPECT_TRUE(made.killed);
    ASSERT_TRUE(made.dump.valid) << made.dump.problem.toStdString();
    ASSERT_TRUE(made.dump.has_exception);
    EXPECT_EQ(made.dump.threads.front().id, static_cast<uint32_t>(made.tid));
    EXPECT_GE(made.dump.threads.size(), 6u);
    QByteArray out;
    ASSERT_EQ(RunProgram(kTools + QStringLiteral("minidump_stackwalk"),
                         {QStringLiteral("-m"), dir.File(QStringLiteral("Dump.dmp"))}, &out),
              0);
    EXPECT_TRUE(out.contains("Crash|SIGSEGV /SEGV_MAPERR|0x10|0")) << out.toStdString();
  }
}

}  // namespace

namespace {

// The bytes of a dump of the target by the writer itself (the target stays alive), taking
// over what `early` read when given; empty when the writer failed.
QByteArray WriteDumpOf(const DumpTarget& target, const QString& path, const tolvex::minidump::EarlyRead* early,
                       size_t held_stack_limit = tolvex::minidump::DumpRequest{}.held_stack_limit) {
  tolvex::minidump::DumpRequest request;
  request.pid = target.Pid();
  request.crashed_thread = target.CrashedThread();
  request.exception_pointers = target.ExceptionPointers();
  request.held_stack_limit = held_stack_limit;
  const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  bool written = true;
  try {
    tolvex::minidump::WriteMinidump(fd, request, early);
  } catch (const tolvex::minidump::DumpError& e) {
    ADD_FAILURE() << e.what();
    written = false;
  }
  ::close(fd);
  return written ? tolvex::test::ReadFileBytes(path) : QByteArray();
}

bool HasThread(const MinidumpFile& dump, const QByteArray& answer) {
  const uint32_t tid = answer.mid(answer.indexOf(' ') + 1).toUInt();
  return std::any_of(dump.threads.begin(), dump.threads.end(), [&](const auto& t) { return t.id == tid; });
}

const tolvex::test::DumpModule* FindModule(const MinidumpFile& dump, const QString& name) {
  for (const auto& m : dump.modules)
    if (m.name == name) return &m;
  return nullptr;
}

}  // namespace

// The process goes on changing between what is read before the stop and the stop: a
// mapped file and a thread are gone, another file is mapped and another thread started.
// The dump shows the process as it is at the stop, and lists the same modules as a dump
// that read nothing early.
TEST(CrashDumpVariants, ChangesBetweenTheEarlyReadAndTheStopAreInTheDump) {
  tolvex::test::TempDir dir;
  // ELF files with build ids the process has not loaded yet.
  const QString gone_file = dir.File(QStringLiteral("gone.so")), new_file = dir.File(QStringLiteral("new.so"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(DUMP_TARGET), gone_file));
  ASSERT_TRUE(QFile::copy(QStringLiteral(DUMP_TARGET), new_file));
  DumpTarget target(
      {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")});
  ASSERT_TRUE(target.Ready());
  const QByteArray gone_map = target.Command("map " + gone_file.toLocal8Bit());
  const QByteArray gone_thread = target.Command("thread");
  ASSERT_TRUE(gone_map.startsWith("MAPPED ") && gone_thread.startsWith("THREAD ")) << gone_map.constData();

  const tolvex::minidump::EarlyRead early = tolvex::minidump::ReadBeforeStop(target.Pid());
  ASSERT_NE(early.maps_text.find(gone_file.toStdString()), std::string::npos);

  ASSERT_EQ(target.Command("unmap"), QByteArray("UNMAPPED"));
  ASSERT_EQ(target.Command("end"), QByteArray("ENDED"));
  const QByteArray new_map = target.Command("map " + new_file.toLocal8Bit());
  const QByteArray new_thread = target.Command("thread");
  ASSERT_TRUE(new_map.startsWith("MAPPED ") && new_thread.startsWith("THREAD ")) << new_map.constData();

  const MinidumpFile dump =
      tolvex::test::ReadMinidump(WriteDumpOf(target, dir.File(QStringLiteral("early.dmp")), &early));
  const MinidumpFile plain =
      tolvex::test::ReadMinidump(WriteDumpOf(target, dir.File(QStringLiteral("plain.dmp")), nullptr));
  ASSERT_TRUE(dump.valid) << dump.problem.toStdString();
  ASSERT_TRUE(plain.valid) << plain.problem.toStdString();

  // Main, crashed, two sleepers, the command thread and the one started last.
  EXPECT_EQ(dump.threads.size(), 6u);
  EXPECT_TRUE(HasThread(dump, new_thread));
  EXPECT_FALSE(HasThread(dump, gone_thread));

  EXPECT_EQ(FindModule(dump, gone_file), nullptr);
  const auto* mapped = FindModule(dump, new_file);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(mapped->base, new_map.mid(7).toULongLong(nullptr, 16));
  EXPECT_EQ(mapped->cv_record.mid(4).toHex(), BuildIdOf(QStringLiteral(DUMP_TARGET)).toLatin1());
  ASSERT_EQ(dump.modules.size(), plain.modules.size());
  for (size_t i = 0; i < dump.modules.size(); ++i) {
    EXPECT_EQ(dump.modules[i].name, plain.modules[i].name);
    EXPECT_EQ(dump.modules[i].base, plain.modules[i].base) << dump.modules[i].name.toStdString();
    EXPECT_EQ(dump.modules[i].size, plain.modules[i].size) << dump.modules[i].name.toStdString();
    EXPECT_EQ(dump.modules[i].cv_record, plain.modules[i].cv_record) << dump.modules[i].name.toStdString();
  }
}

// Stacks filtered while the process is stopped (when there are more than the writer keeps
// to filter after) come out the same as those filtered after it runs again, and neither
// carries the environment.
TEST(CrashDumpVariants, StacksFilteredDuringOrAfterTheStopAreTheSame) {
  tolvex::test::TempDir dir;
  tolvex::test::EnvGuard secret(kSecretName, kSecretValue);
  DumpTarget target({QStringLiteral("4")});
  ASSERT_TRUE(target.Ready());
  const QByteArray after = WriteDumpOf(target, dir.File(QStringLiteral("after.dmp")), nullptr);
  const QByteArray during = WriteDumpOf(target, dir.File(QStringLiteral("during.dmp")), nullptr, 0);
  const MinidumpFile a = tolvex::test::ReadMinidump(after), b = tolvex::test::ReadMinidump(during);
  ASSERT_TRUE(a.valid && b.valid) << a.problem.toStdString() << b.problem.toStdString();
  ASSERT_EQ(a.threads.size(), 6u);
  ASSERT_EQ(b.threads.size(), a.threads.size());
  for (size_t i = 0; i < a.threads.size(); ++i) {
    const tolvex::test::DumpRange &x = a.threads[i].stack, &y = b.threads[i].stack;
    EXPECT_EQ(x.start, y.start) << "thread " << i;
    ASSERT_EQ(x.size, y.size) << "thread " << i;
    EXPECT_GT(x.size, 16u);
    EXPECT_EQ(after.mid(x.rva, x.size), during.mid(y.rva, y.size)) << "thread " << i;
  }
  for (const QByteArray* bytes : {&after, &during}) {
    EXPECT_FALSE(bytes->contains(kSecretValue));
    EXPECT_FALSE(bytes->contains(QByteArray(kSecretName) + '='));
  }
}
