#include "platform/registry_file.h"

#include "support/env_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <QStringEncoder>

using tolvex::platform::RegistryFile;
using tolvex::platform::RegValue;

namespace {

const QString kKey = QStringLiteral("SOFTWARE\\Norva Software GmbH");

TEST(RegistryFile, ReadsTypedValuesCaseInsensitively) {
  const auto hive = RegistryFile::Parse(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norva Software GmbH]\r\n"
      "\"GenerateDebugOutput\"=dword:00000001\r\n"
      "\"Name\"=\"a \\\"quoted\\\" C:\\\\path\"\r\n"
      "\"Blob\"=hex:01,02,\\\r\n  03\r\n"
      "; a comment\r\n"
      "@=\"default\"\r\n");
  const auto dword = hive.Value(kKey.toUpper(), QStringLiteral("generatedebugoutput"));
  ASSERT_TRUE(dword);
  EXPECT_EQ(dword->type, RegValue::Type::Dword);
  EXPECT_EQ(dword->dword, 1u);
  const auto text = hive.Value(kKey, QStringLiteral("Name"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, QStringLiteral("a \"quoted\" C:\\path"));
  EXPECT_EQ(hive.Value(kKey, QStringLiteral("Blob"))->type, RegValue::Type::Other);
  EXPECT_EQ(hive.Value(kKey, QString())->text, QStringLiteral("default"));
  EXPECT_FALSE(hive.Value(kKey, QStringLiteral("Missing")));
}

TEST(RegistryFile, ReadsUtf16FileWithMark) {
  const QString text =
      QStringLiteral("Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n\"Ä\"=\"ü€\"\r\n");
  QStringEncoder enc(QStringEncoder::Utf16LE);
  const QByteArray bytes = QByteArray("\xFF\xFE", 2) + QByteArray(enc.encode(text));
  const auto value = RegistryFile::Parse(bytes).Value(QStringLiteral("Software\\X"), QStringLiteral("ä"));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text, QStringLiteral("ü€"));
}

TEST(RegistryFile, MalformedInputIsAnEmptyHive) {
  const char* const cases[] = {
      "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:1\n",  // dword needs eight digits
      "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:zzzzzzzz\n",
      "\"x\"=\"value before any key\"\n",
      "[HKEY_LOCAL_MACHINE\\A\n\"x\"=\"y\"\n",  // unclosed key
      "[NOT_A_HIVE\\A]\n\"x\"=\"y\"\n",
      "[HKEY_LOCAL_MACHINE\\A]\n\"x=\"y\"\n",  // unbalanced quotes
      "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"y\n",
      "[HKEY_LOCAL_MACHINE\\A]\nname without quotes=1\n",
      "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"y\"trailing\n",
      "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\\\n",  // continuation at the end of the file
      "\xFF\xFE\x00",                         // odd UTF-16
  };
  for (const char* input : cases) {
    const auto hive = RegistryFile::Parse(QByteArray(input));
    EXPECT_TRUE(hive.IsEmpty()) << input;
    EXPECT_FALSE(hive.Value(QStringLiteral("A"), QStringLiteral("x"))) << input;
  }
}

TEST(RegistryFile, MissingOrUnreadableFileIsAnEmptyHive) {
  tolvex::test::TempDir dir;
  EXPECT_TRUE(RegistryFile::Load(dir.File(QStringLiteral("none.reg"))).IsEmpty());
  EXPECT_TRUE(RegistryFile::Load(dir.Path()).IsEmpty());  // a folder
}

TEST(RegistryFile, HiveFilesComeFromTheEnvironment) {
  tolvex::test::TempDir dir;
  tolvex::test::WriteFileBytes(dir.File(QStringLiteral("hklm.reg")),
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n\"D\"=dword:0000002a\n\"S\"=\"t\"\n");
  tolvex::test::EnvGuard env("NORVA_HKLM_FILE", dir.File(QStringLiteral("hklm.reg")).toStdString());
  using tolvex::platform::RegHiveId;
  EXPECT_EQ(
      tolvex::platform::ReadRegistryDword(RegHiveId::LocalMachine, QStringLiteral("SOFTWARE\\T"), QStringLiteral("D")),
      42u);
  // A string is not an integer and an integer is not a string.
  EXPECT_FALSE(
      tolvex::platform::ReadRegistryDword(RegHiveId::LocalMachine, QStringLiteral("SOFTWARE\\T"), QStringLiteral("S")));
  EXPECT_FALSE(tolvex::platform::ReadRegistryString(RegHiveId::LocalMachine, QStringLiteral("SOFTWARE\\T"),
                                                    QStringLiteral("D")));
  EXPECT_EQ(*tolvex::platform::ReadRegistryString(RegHiveId::LocalMachine, QStringLiteral("SOFTWARE\\T"),
                                                  QStringLiteral("S")),
            QStringLiteral("t"));
}

}  // namespace
