/*
 * Checks how a version text is read out of an ELF file and cut to the number of components asked
 * for. MakeVersionedFile puts a chosen text into the .rsrc.version section of a copied library,
 * and GetFileVersionString then reads that copy back; the product's own binary serves as a real
 * sample. The tests need objcopy on the path and the built product folder.
 */
#include "platform/version_section.h"

#include "host/file_version.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>

using tolvex::host::GetFileVersionString;

namespace {

// Builds a small ELF object carrying the given version text with the system's objcopy.
QString MakeVersionedFile(const tolvex::test::TempDir& dir, const QString& name, const QByteArray& text) {
  const QString data = dir.File(name + QStringLiteral(".txt"));
  tolvex::test::WriteFileBytes(data, text);
  const QString out = dir.File(name);
  // QFile::copy does not overwrite, so each name must be new within its directory. The library has
  // no version text of its own, as the last case of MissingVersionGivesEmpty confirms.
  QFile::copy(QStringLiteral(TOLVEX_PRODUCT_DIR "/logging.so"), out);
  QProcess p;
  p.start(QStringLiteral("objcopy"), {QStringLiteral("--add-section"), QStringLiteral(".rsrc.version=") + data, out});
  p.waitForFinished(30000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return out;
}

TEST(FileVersion, TolvexCarriesItsOwnVersion) {
  const QString version = QString::fromStdString(GetFileVersionString(TOLVEX_PRODUCT_DIR "/Tolvex", 4));
  EXPECT_FALSE(version.isEmpty());
  EXPECT_EQ(version.count(u'.'), 3);
  EXPECT_EQ(QString::fromStdString(GetFileVersionString(TOLVEX_PRODUCT_DIR "/Tolvex", 2)), version.section(u'.', 0, 1));
}

TEST(FileVersion, ComponentsAndTranslations) {
  tolvex::test::TempDir dir;
  const QString file = MakeVersionedFile(dir, QStringLiteral("two"),
                                         "Translation=040704B0,040904B0\n"
                                         "040904B0\\FileVersion=9.9.9.9\n"
                                         "040704b0\\FileVersion=5.6.7.8 beta\n");
  struct Case {
    int count;
    // Counts 1 to 3 cut at the dots; 0, 4 and 7 give the whole text, suffix included.
    const char* expected;
  } const cases[] = {{1, "5"}, {2, "5.6"}, {3, "5.6.7"}, {0, "5.6.7.8 beta"}, {4, "5.6.7.8 beta"}, {7, "5.6.7.8 beta"}};
  for (const Case& c : cases) EXPECT_EQ(GetFileVersionString(file.toStdString(), c.count), c.expected) << c.count;

  const QString short_version =
      MakeVersionedFile(dir, QStringLiteral("short"), "Translation=040904B0\n040904B0\\FileVersion=3\n");
  EXPECT_EQ(GetFileVersionString(short_version.toStdString(), 3), "3");
}

TEST(FileVersion, MissingVersionGivesEmpty) {
  tolvex::test::TempDir dir;
  const QString no_translation = MakeVersionedFile(dir, QStringLiteral("nt"), "040904B0\\FileVersion=1.2\n");
  const QString no_string = MakeVersionedFile(dir, QStringLiteral("ns"), "Translation=040904B0\n");
  tolvex::test::WriteFileBytes(dir.File(QStringLiteral("text")), "not an ELF file");
  for (const QString& path : {no_translation, no_string, dir.File(QStringLiteral("text")), dir.Path(), QString(),
                              dir.File(QStringLiteral("missing")), QStringLiteral(TOLVEX_PRODUCT_DIR "/logging.so")})
    EXPECT_TRUE(GetFileVersionString(path.toStdString(), 4).empty()) << path.toStdString();
}

TEST(FileVersion, TempFolderEndsInDelimiter) { EXPECT_TRUE(tolvex::host::GetTempFolder().ends_with('/')); }

}  // namespace
