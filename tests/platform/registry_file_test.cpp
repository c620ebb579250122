#include "platform/registry_file.h"

#include "platform/ascii_text.h"
#include "platform/file_io.h"
#include "support/env_guard.h"
#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <QStringEncoder>

using tolvex::platform::RegistryFile;
using tolvex::platform::RegValue;

namespace {

const std::string kKey = "SOFTWARE\\Norva Software GmbH";

TEST(RegistryFile, ReadsTypedValuesCaseInsensitively) {
  const auto hive = RegistryFile::Parse(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norva Software GmbH]\r\n"
      "\"GenerateDebugOutput\"=dword:00000001\r\n"
      "\"Name\"=\"a \\\"quoted\\\" C:\\\\path\"\r\n"
      "\"Blob\"=hex:01,02,\\\r\n  03\r\n"
      "; a comment\r\n"
      "@=\"default\"\r\n");
  const auto dword = hive.Value(tolvex::platform::AsciiUpper(kKey), "generatedebugoutput");
  ASSERT_TRUE(dword);
  EXPECT_EQ(dword->type, RegValue::Type::Dword);
  EXPECT_EQ(dword->dword, 1u);
  const auto text = hive.Value(kKey, "Name");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "a \"quoted\" C:\\path");
  EXPECT_EQ(hive.Value(kKey, "Blob")->type, RegValue::Type::Other);
  EXPECT_EQ(hive.Value(kKey, "")->text, "default");
  EXPECT_FALSE(hive.Value(kKey, "Missing"));
}

TEST(RegistryFile, ReadsUtf16FileWithMark) {
  const QString text =
      QStringLiteral("Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n\"Ä\"=\"ü€\"\r\n");
  QStringEncoder enc(QStringEncoder::Utf16LE);
  const QByteArray bytes = QByteArray("\xFF\xFE", 2) + QByteArray(enc.encode(text));
  const auto value = RegistryFile::Parse(bytes.toStdString()).Value("Software\\X", "Ä");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text, "ü€");
}

TEST(RegistryFile, KeepsTextWholeAndFoldsOnlyAsciiInNames) {
  // UTF-16: a pair of surrogates is one character; a lone one stands for U+FFFD.
  const std::string utf16("\xFF\xFE[\0H\0K\0L\0M\0\\\0K\0]\0\n\0\"\0v\0\"\0=\0\"\0\x3D\xD8\x00\xDE\x00\xD8\"\0", 38);
  const auto value = RegistryFile::Parse(utf16).Value("k", "V");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text, "\xF0\x9F\x98\x80\xEF\xBF\xBD");
  // UTF-8 with two marks; a non-breaking space after the value is white space; names
  // fold A to Z only.
  const auto hive = RegistryFile::Parse(
      "\xEF\xBB\xBF\xEF\xBB\xBF[HKLM\\K\xC3\x84]\n"
      "\"N\xC3\x84me\"=\"t\xC3\xBC\" \xC2\xA0\n"
      "\"D\"\xE3\x80\x80=dword:0000002A\n");
  EXPECT_EQ(hive.Value("k\xC3\x84", "n\xC3\x84ME").value_or(RegValue{}).text, "t\xC3\xBC");
  EXPECT_FALSE(hive.Value("k\xC3\xA4", "n\xC3\x84me"));
  EXPECT_FALSE(hive.Value("k\xC3\x84", "n\xC3\xA4me"));
  EXPECT_EQ(hive.Value("K\xC3\x84", "d").value_or(RegValue{}).dword, 42u);
}

TEST(RegistryFile, AMalformedLineCostsOnlyItself) {
  // Each bad line sits between good lines of the same key. A bad value line loses only
  // itself; a bad key line loses the values under it up to the next good key line.
  struct Case {
    const char* bad;
    bool key_line;
  };
  const Case cases[] = {
      {"\"x\"=dword:1", false},  // dword needs eight digits
      {"\"x\"=dword:zzzzzzzz", false},
      {"\"x=\"y\"", false},  // unbalanced quotes
      {"\"x\"=\"y", false},
      {"name without quotes=1", false},
      {"\"x\"=\"y\"trailing", false},
      {"\"x\" \"y\"", false},
      {"\"x\"=unknown:1", false},
      {"[HKEY_LOCAL_MACHINE\\A", true},  // unclosed key
      {"[NOT_A_HIVE\\A]", true},
      {"[HKEY_LOCAL_MACHINE\\A] junk", true},
  };
  for (const Case& c : cases) {
    const QByteArray file = QByteArray(
                                "Windows Registry Editor Version 5.00\r\n"
                                "\"Before any key\"=\"skipped\"\r\n"
                                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norva Software GmbH]\r\n"
                                "\"GenerateDebugOutput\"=dword:00000001\r\n") +
                            c.bad +
                            "\r\n"
                            "\"x\"=\"under the bad line\"\r\n"
                            "\"After\"=\"kept\"\r\n"
                            "[HKEY_LOCAL_MACHINE\\B]\r\n"
                            "\"Other\"=\"kept\"\r\n";
    const auto hive = RegistryFile::Parse(file.toStdString());
    const auto debug = hive.Value(kKey, "GenerateDebugOutput");
    ASSERT_TRUE(debug) << c.bad;
    EXPECT_EQ(debug->dword, 1u) << c.bad;
    ASSERT_TRUE(hive.Value("B", "Other")) << c.bad;
    EXPECT_FALSE(hive.Value("A", "x")) << c.bad;
    const auto x = hive.Value(kKey, "x");
    const auto after = hive.Value(kKey, "After");
    if (c.key_line) {
      // The values under a bad key must not land under the key before it.
      EXPECT_FALSE(x) << c.bad;
      EXPECT_FALSE(after) << c.bad;
    } else {
      ASSERT_TRUE(x) << c.bad;
      EXPECT_EQ(x->text, "under the bad line") << c.bad;
      ASSERT_TRUE(after) << c.bad;
      EXPECT_EQ(after->text, "kept") << c.bad;
    }
  }
  // A continuation at the very end of the file loses only its own value.
  const auto tail = RegistryFile::Parse("[HKEY_LOCAL_MACHINE\\A]\n\"k\"=\"v\"\n\"x\"=\\\n");
  EXPECT_TRUE(tail.Value("A", "k"));
  EXPECT_FALSE(tail.Value("A", "x"));
  EXPECT_TRUE(RegistryFile::Parse(std::string("\xFF\xFE\x00", 3)).IsEmpty());  // odd UTF-16
}

TEST(RegistryFile, MissingOrUnreadableFileIsAnEmptyHive) {
  tolvex::test::TempDir dir;
  EXPECT_TRUE(RegistryFile::Load(dir.File(QStringLiteral("none.reg")).toStdString()).IsEmpty());
  EXPECT_TRUE(RegistryFile::Load(dir.Path().toStdString()).IsEmpty());  // a folder
  const QString good = QStringLiteral("[HKEY_LOCAL_MACHINE\\A]\n\"k\"=\"v\"\n");
  // A FIFO must not block the reader; a file past the size cap is not read.
  const QString fifo = dir.File(QStringLiteral("fifo.reg"));
  tolvex::test::MakeFifo(fifo);
  bool empty = false;
  ASSERT_TRUE(tolvex::test::FinishesWithin([&] { empty = RegistryFile::Load(fifo.toStdString()).IsEmpty(); }, fifo));
  EXPECT_TRUE(empty);
  const QString huge = dir.File(QStringLiteral("huge.reg"));
  QByteArray bytes = good.toUtf8();
  bytes.append(QByteArray(tolvex::platform::kMaxTextFileBytes - bytes.size(), ' '));
  tolvex::test::WriteFileBytes(huge, bytes);
  EXPECT_FALSE(RegistryFile::Load(huge.toStdString()).IsEmpty());  // at the cap: read
  tolvex::test::WriteFileBytes(huge, bytes + ' ');
  EXPECT_TRUE(RegistryFile::Load(huge.toStdString()).IsEmpty());
}

TEST(RegistryFile, HiveFilesComeFromTheEnvironment) {
  tolvex::test::TempDir dir;
  tolvex::test::WriteFileBytes(dir.File(QStringLiteral("hklm.reg")),
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n\"D\"=dword:0000002a\n\"S\"=\"t\"\n");
  tolvex::test::EnvGuard env("NORVA_HKLM_FILE", dir.File(QStringLiteral("hklm.reg")).toStdString());
  using tolvex::platform::RegHiveId;
  EXPECT_EQ(tolvex::platform::ReadRegistryDword(RegHiveId::LocalMachine, "SOFTWARE\\T", "D"), 42u);
  // A string is not an integer and an integer is not a string.
  EXPECT_FALSE(tolvex::platform::ReadRegistryDword(RegHiveId::LocalMachine, "SOFTWARE\\T", "S"));
  EXPECT_FALSE(tolvex::platform::ReadRegistryString(RegHiveId::LocalMachine, "SOFTWARE\\T", "D"));
  EXPECT_EQ(*tolvex::platform::ReadRegistryString(RegHiveId::LocalMachine, "SOFTWARE\\T", "S"), "t");
}

}  // namespace
