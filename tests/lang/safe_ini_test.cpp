/*
 * Tests the ini readers TLngFile and TSafeIni on files written byte by byte into a temporary
 * folder. The constructor does the loading: it decodes the main file, lays an optional patch file
 * over it and asks an optional filter about each section, and the Read calls then answer from the
 * result. TLngFile takes its input as UTF-16LE, while TSafeIni can detect the encoding. Unreadable
 * input gives an empty reader, not an exception.
 */
#include "lang/safe_ini.h"

#include "lang_files.h"
#include "platform/file_io.h"
#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tolvex::lang {
namespace {

using test::TempDir;
using test::Utf16BE;
using test::Utf16LE;
using test::WriteFileBytes;

// One file with every line form a translator's editor produces, with all three line ends.
const QString kMixedFile = QStringLiteral(
    "garbage before any header=1\r\n"
    "[Main]\r\n"
    "; a comment=not an entry\r\n"
    "\r\n"
    "  Title  =  Report  sender  \n"
    "Url=https://example.test/?a=1&b=2\r"
    "title=second spelling loses\r\n"
    "[broken header\r\n"
    "NoEquals\r\n"
    "=nameless\r\n"
    "[  Other  ]\n"
    "Key=other value\n"
    "[main]\n"
    "Later=joined from a split section\n"
    "Title=the first one still wins");

TEST(SafeIni, LngFileReadsEveryLineFormWithAndWithoutMark) {
  for (bool mark : {true, false}) {
    SCOPED_TRACE(mark ? "with mark" : "without mark");
    TempDir dir;
    WriteFileBytes(dir.File("de-de.lng"), Utf16LE(kMixedFile, mark));
    TLngFile ini(dir.File("de-de.lng"));
    // Section and key match in any case, and the first of several equal keys wins. Spaces around
    // the value are trimmed while the double space inside stays.
    EXPECT_EQ(ini.ReadString("MAIN", "TITLE", "-"), "Report  sender");
    // Only the first "=" splits a line, so the later ones belong to the value.
    EXPECT_EQ(ini.ReadString("Main", "Url", "-"), "https://example.test/?a=1&b=2");
    EXPECT_EQ(ini.ReadString("Main", "Later", "-"), "joined from a split section");
    EXPECT_EQ(ini.ReadString("Other", "key", "-"), "other value");
    EXPECT_EQ(ini.ReadString("Main", "garbage before any header", "-"), "-");
    EXPECT_EQ(ini.ReadString("Main", "; a comment", "-"), "-");
    EXPECT_EQ(ini.ReadString("Main", "NoEquals", "-"), "-");
    // Lines without "=" are kept under an empty name too, but a look-up passes over them and finds
    // the line that starts with "=".
    EXPECT_EQ(ini.ReadString("Main", "", "-"), "nameless");
    EXPECT_EQ(ini.ReadString("Missing", "Title", "-"), "-");

    // The old content shows that ReadSection replaces the list instead of adding to it.
    QStringList names{"stale"};
    ini.ReadSection("main", names);
    // Names come in file order with duplicates, across both parts of the split section. The three
    // empty ones are the broken header, the line without "=" and the nameless entry; blank lines
    // and comments leave none.
    EXPECT_EQ(names, QStringList({"Title", "Url", "title", "", "", "", "Later", "Title"}));
    ini.ReadSection("Missing", names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(ini.Encoding(), TextEncoding::Utf16LE);
  }
}

// The bytes are taken in pairs as UTF-16LE, which turns the header into unrelated characters, so
// no section is found.
TEST(SafeIni, LngFileSavedAsUtf8HasNoUsableEntries) {
  TempDir dir;
  WriteFileBytes(dir.File("en-us.lng"), QByteArray("\xEF\xBB\xBF[Main]\r\nTitle=Report\r\n"));
  TLngFile ini(dir.File("en-us.lng"));
  EXPECT_FALSE(ini.SectionExists("Main"));
  EXPECT_EQ(ini.ReadString("Main", "Title", "none"), "none");
}

TEST(SafeIni, DetectsEncodingFromMarkAndKeepsItForThePatch) {
  const QString main = QStringLiteral("[S]\nName=Gr\u00FC\u00DFe \u4E2D\nKeep=1\n");
  const QString patch = QStringLiteral("[S]\nKeep=patched \u00E9\n");
  struct Case {
    const char* label;
    QByteArray main;
    QByteArray patch;  // carries no mark: decoded with the main file's encoding
    TextEncoding expected;
  };
  // The last case has no mark in either file and expects the accented text back, so it needs a
  // UTF-8 locale when the tests run.
  const Case cases[] = {
      {"utf-8 mark", "\xEF\xBB\xBF" + main.toUtf8(), patch.toUtf8(), TextEncoding::Utf8},
      {"utf-16le mark", Utf16LE(main, true), Utf16LE(patch, false), TextEncoding::Utf16LE},
      {"utf-16be mark", Utf16BE(main, true), Utf16BE(patch, false), TextEncoding::Utf16BE},
      {"no mark: the locale's encoding", main.toUtf8(), patch.toUtf8(), TextEncoding::System},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    WriteFileBytes(dir.File("main.ini"), c.main);
    WriteFileBytes(dir.File("patch.ini"), c.patch);
    TSafeIni ini(dir.File("main.ini"), TextEncoding::Detect, dir.File("patch.ini"));
    EXPECT_EQ(ini.Encoding(), c.expected);
    EXPECT_EQ(ini.ReadString("S", "Name", ""), QStringLiteral("Gr\u00FC\u00DFe \u4E2D"));
    EXPECT_EQ(ini.ReadString("S", "Keep", ""), QStringLiteral("patched \u00E9"));
  }
}

// A patch entry with an empty value or without "=" deletes the key. One with a value replaces the
// first match, including the spelling of its name, or is added at the end of the section. A
// section known only to the patch is added whole.
TEST(SafeIni, PatchFileRemovesReplacesAndAdds) {
  TempDir dir;
  WriteFileBytes(dir.File("main.lng"), Utf16LE(QStringLiteral("[Form]\r\n"
                                                              "Drop=old\r\nBare=old\r\nChange=old\r\n"
                                                              "Dup=first\r\nDup=second\r\nKeep=kept\r\n"),
                                               true));
  WriteFileBytes(dir.File("patch.lng"), Utf16LE(QStringLiteral("[form]\r\n"
                                                               "drop=\r\n  Bare  \r\nCHANGE = new = value \r\n"
                                                               "Dup=patched\r\nAdded=new\r\n"
                                                               "[Fresh]\r\nOnly=in patch\r\n"),
                                                false));
  TLngFile ini(dir.File("main.lng"), dir.File("patch.lng"));
  EXPECT_EQ(ini.ReadString("Form", "Drop", "gone"), "gone");
  EXPECT_EQ(ini.ReadString("Form", "Bare", "gone"), "gone");
  // Split at the first "=" and trimmed, "CHANGE = new = value" gives the value "new = value".
  EXPECT_EQ(ini.ReadString("Form", "Change", ""), "new = value");
  EXPECT_EQ(ini.ReadString("Form", "Added", ""), "new");
  EXPECT_EQ(ini.ReadString("Fresh", "Only", ""), "in patch");
  QStringList names;
  ini.ReadSection("Form", names);
  // The replaced entry keeps its place; the second "Dup" is untouched by the patch.
  EXPECT_EQ(names, QStringList({"CHANGE", "Dup", "Dup", "Keep", "Added"}));
  EXPECT_EQ(ini.ReadString("Form", "Dup", ""), "patched");
}

TEST(SafeIni, MissingOrEmptyFiles) {
  TempDir dir;
  const QString entries = QStringLiteral("[S]\r\nA=1\r\n");
  // Where the main file is absent or empty, section S exists in the patch alone, so finding it
  // proves that the patch was read.
  WriteFileBytes(dir.File("patch.lng"), Utf16LE(entries, true));
  {  // no main file: the patch alone is not read
    TLngFile ini(dir.File("absent.lng"), dir.File("patch.lng"));
    EXPECT_FALSE(ini.SectionExists("S"));
  }
  {  // a zero-byte main file is empty, and the patch still applies to it
    WriteFileBytes(dir.File("empty.lng"), QByteArray());
    EXPECT_FALSE(TLngFile(dir.File("empty.lng")).SectionExists("S"));
    TLngFile ini(dir.File("empty.lng"), dir.File("patch.lng"));
    EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
  }
  {  // a zero-byte patch file carries no changes
    WriteFileBytes(dir.File("main.lng"), Utf16LE(entries, true));
    // Uses the empty.lng written by an earlier block, so the blocks must keep their order.
    TLngFile ini(dir.File("main.lng"), dir.File("empty.lng"));
    EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
  }
  {  // a folder where the file should be
    TLngFile ini(dir.Path());
    EXPECT_FALSE(ini.SectionExists("S"));
  }
}

TEST(SafeIni, FilesPastTheSizeCapAreUnreadAndSayWhy) {
  TempDir dir;
  const QByteArray entries = Utf16LE(QStringLiteral("[S]\r\nA=1\r\n"), true);
  WriteFileBytes(dir.File("main.lng"), entries);
  // The file passes the limit by the length of the entries. They stand at its start, so reading
  // only the first part would find them; the test wants the file refused as a whole.
  WriteFileBytes(dir.File("huge.lng"), entries + QByteArray(platform::kMaxTextFileBytes, ' '));
  {  // a huge main file: an empty reader that tells why
    TLngFile ini(dir.File("huge.lng"));
    EXPECT_FALSE(ini.SectionExists("S"));
    EXPECT_EQ(ini.LoadError(), QStringLiteral("larger than the size limit"));
  }
  {  // a huge patch file changes nothing
    TLngFile ini(dir.File("main.lng"), dir.File("huge.lng"));
    EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
    // LoadError speaks of the main file only; a patch that was refused leaves it empty.
    EXPECT_TRUE(ini.LoadError().isEmpty());
  }
  {  // a FIFO as the patch must not block the load
    // Opening a FIFO for reading normally waits until someone opens it for writing, and here
    // nobody writes. The load therefore runs under a time limit.
    test::MakeFifo(dir.File("fifo.lng"));
    QString value;
    ASSERT_TRUE(test::FinishesWithin(
        [&] { value = TLngFile(dir.File("main.lng"), dir.File("fifo.lng")).ReadString("S", "A", ""); },
        dir.File("fifo.lng")));
    EXPECT_EQ(value, "1");
  }
}

// The filter sees each header as it is written, so a section split in two is asked about twice. An
// exception from it counts as a yes.
TEST(SafeIni, SectionsFilterSkipsSectionsAndAThrowingFilterKeepsThem) {
  TempDir dir;
  WriteFileBytes(dir.File("f.lng"),
                 Utf16LE(QStringLiteral("[Wanted]\nA=1\n[Unwanted]\nB=2\n[Faulty]\nC=3\n[wanted]\nD=4\n"), true));
  QStringList asked;
  TLngFile ini(dir.File("f.lng"), QString(), [&asked](const TSafeIni&, const QString& section) {
    asked << section;
    if (section == "Faulty") throw std::runtime_error("filter failed");
    return section.compare("Wanted", Qt::CaseInsensitive) == 0;
  });
  // Checked before any read, so the filter must have run during construction.
  EXPECT_EQ(asked, QStringList({"Wanted", "Unwanted", "Faulty", "wanted"}));
  EXPECT_EQ(ini.ReadString("Wanted", "D", ""), "4");
  EXPECT_FALSE(ini.SectionExists("Unwanted"));
  EXPECT_EQ(ini.ReadString("Faulty", "C", ""), "3");
}

TEST(SafeIni, ReadIntegerForms) {
  // Hex may start with 0x or $, after an optional sign. It may fill all 32 bits, so 0xFFFFFFFF
  // wraps to -1, while decimal 2147483648 is out of range. Anything else, trailing characters
  // included, gives the default.
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"42", 42},
      {"-17", -17},
      {"+5", 5},
      {"0x1F", 31},
      {"0XfF", 255},
      {"$1F", 31},
      {"-$10", -16},
      {"0xFFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", -99},
      {"0x", -99},
      {"0x1G", -99},
      {"12abc", -99},
      {"", -99},
      {"$", -99},
      {"0x100000000", -99},
      {"1 2", -99},
  };
  QString text = QStringLiteral("[N]\n");
  // All cases share one file under the keys v0 to v17, so the second case is stored as "v1=-17".
  for (size_t i = 0; i < std::size(cases); ++i) text += QStringLiteral("v%1=%2\n").arg(i).arg(cases[i].text);
  TempDir dir;
  WriteFileBytes(dir.File("n.ini"), text.toUtf8());
  TSafeIni ini(dir.File("n.ini"));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The default -99 is not the value of any valid case, so a rejected text cannot be mistaken
    // for a number that was read.
    EXPECT_EQ(ini.ReadInteger("N", QStringLiteral("v%1").arg(i), -99), cases[i].expected) << cases[i].text;
  }
  EXPECT_EQ(ini.ReadInteger("N", "absent", 7), 7);
}

}  // namespace
}  // namespace tolvex::lang
