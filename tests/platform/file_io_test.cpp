/*
 * Runs ReadInputFile and ProfileIni::Load against real files, links, a FIFO and devices, and
 * checks what is read and how the rest is refused. The first test goes through a table of paths
 * under a 100-byte cap, the second looks at the stat data returned with the bytes, and the third
 * expects the INI loader to turn a refusal into ProfileIniError. Calls that could hang on a FIFO
 * run under FinishesWithin, so a blocking open fails the test instead of stopping the run.
 */
#include "platform/file_io.h"

#include "platform/profile_ini.h"
#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <QFile>

#include <unistd.h>

using tolvex::platform::InputFile;
using tolvex::platform::InputFileOptions;
using tolvex::platform::ReadInputFile;
using tolvex::test::FinishesWithin;
using tolvex::test::TempDir;
using tolvex::test::WriteFileBytes;

namespace {

TEST(BoundedFileReader, ReadsPlainFilesWholeAndRefusesEverythingElseSayingWhy) {
  TempDir dir;
  WriteFileBytes(dir.File(QStringLiteral("plain")), "[s]\nk=v\n");
  // These two sit on either side of the cap set below: 100 bytes must be read whole, 101 must give
  // TooLarge, so the cap itself is still allowed.
  WriteFileBytes(dir.File(QStringLiteral("exact")), QByteArray(100, 'x'));
  WriteFileBytes(dir.File(QStringLiteral("over")), QByteArray(101, 'x'));
  tolvex::test::MakeFifo(dir.File(QStringLiteral("fifo")));
  ASSERT_EQ(::symlink(QFile::encodeName(dir.File(QStringLiteral("plain"))).constData(),
                      QFile::encodeName(dir.File(QStringLiteral("link"))).constData()),
            0);

  struct Case {
    QString path;
    bool follow_links;
    InputFile::Status status;
    // Compared for refused paths too, so a refusal must leave no partial bytes behind.
    std::string bytes;
  };
  const Case cases[] = {
      {dir.File(QStringLiteral("plain")), true, InputFile::Status::Ok, "[s]\nk=v\n"},
      {dir.File(QStringLiteral("exact")), true, InputFile::Status::Ok, std::string(100, 'x')},
      {dir.File(QStringLiteral("over")), true, InputFile::Status::TooLarge, {}},
      {dir.File(QStringLiteral("fifo")), true, InputFile::Status::NotPlainFile, {}},
      {QStringLiteral("/dev/zero"), true, InputFile::Status::NotPlainFile, {}},
      {QStringLiteral("/dev/tty"), true, InputFile::Status::NotPlainFile, {}},
      {dir.Path(), true, InputFile::Status::NotPlainFile, {}},
      {dir.File(QStringLiteral("link")), true, InputFile::Status::Ok, "[s]\nk=v\n"},
      {dir.File(QStringLiteral("link")), false, InputFile::Status::NotPlainFile, {}},
      {dir.File(QStringLiteral("missing")), true, InputFile::Status::Missing, {}},
      {QString(), true, InputFile::Status::Missing, {}},
  };
  for (const Case& c : cases) {
    InputFileOptions options;
    options.max_bytes = 100;
    options.follow_links = c.follow_links;
    InputFile result;
    // A FIFO without a writer would block a plain open for ever: the read must come back.
    ASSERT_TRUE(FinishesWithin([&] { result = ReadInputFile(c.path.toStdString(), options); },
                               dir.File(QStringLiteral("fifo"))))
        << c.path.toStdString();
    // /dev/tty cannot be opened at all without a terminal; refused either way.
    if (c.path == QStringLiteral("/dev/tty") && result.status == InputFile::Status::Unreadable) continue;
    EXPECT_EQ(result.status, c.status) << c.path.toStdString() << ": " << result.Why();
    EXPECT_EQ(result.bytes, c.bytes) << c.path.toStdString();
    // Runs for accepted files as well, so Why() has to return some text even when the status is
    // Ok.
    EXPECT_FALSE(result.Why().empty());
  }
}

TEST(BoundedFileReader, ReportsTheOpenedFilesOwnerForCallersThatCheckIt) {
  TempDir dir;
  WriteFileBytes(dir.File(QStringLiteral("mine")), "x");
  const InputFile result = ReadInputFile(dir.File(QStringLiteral("mine")).toStdString());
  ASSERT_TRUE(result.ok());
  // A new file belongs to the effective user, hence geteuid rather than getuid.
  EXPECT_EQ(result.info.st_uid, ::geteuid());
  EXPECT_EQ(result.info.st_size, 1);
}

TEST(ProfileIni, RefusesAFifoAndAHugeFileWithoutBlockingOrReadingThem) {
  TempDir dir;
  const QString fifo = dir.File(QStringLiteral("limit.ini"));
  tolvex::test::MakeFifo(fifo);
  bool raised = false;
  ASSERT_TRUE(FinishesWithin(
      [&] {
        // Catching inside the lambda keeps the exception from passing through FinishesWithin;
        // raised carries the outcome out to the check.
        try {
          tolvex::platform::ProfileIni::Load(fifo.toStdString());
        } catch (const tolvex::platform::ProfileIniError&) {
          raised = true;
        }
      },
      fifo));
  EXPECT_TRUE(raised);
  const QString huge = dir.File(QStringLiteral("huge.ini"));
  // One byte past the limit, as a sparse file, so the large size costs hardly any disk space.
  tolvex::test::MakeSparseFile(huge, tolvex::platform::kMaxTextFileBytes + 1);
  EXPECT_THROW(tolvex::platform::ProfileIni::Load(huge.toStdString()), tolvex::platform::ProfileIniError);
  // A caller that knows its file is small lowers the cap.
  const QString small = dir.File(QStringLiteral("small.ini"));
  // The text is exactly 8 bytes, so a cap of 8 loads it and a cap of 7 throws.
  WriteFileBytes(small, "[s]\nk=v\n");
  EXPECT_EQ(tolvex::platform::ProfileIni::Load(small.toStdString(), 8).ReadString("s", "k"), "v");
  EXPECT_THROW(tolvex::platform::ProfileIni::Load(small.toStdString(), 7), tolvex::platform::ProfileIniError);
}

}  // namespace
