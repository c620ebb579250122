/*
 * Checks the XML document that carries a report's texts, as exact bytes and through a second,
 * independent parser. ReadBack has Python parse the file and hand the tree over as JSON, from
 * which ValuesOf takes the tags and values. The byte comparisons fix layout, line ends and
 * escaping, while the read-back shows that a parser recovers the typed text. The remaining tests
 * cover characters XML can't hold and paths that must raise an error instead of being written.
 */
#include "report/extra_data.h"

#include "platform/error.h"
#include "report_env.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

using tolvex::report::ExtraDataDocument;
using tolvex::report::SaveExtraData;
using tolvex::report::TReportData;
using namespace tolvex::test;

namespace {

// An independent reader: the root's tag and each child's tag and "Value", in order.
QJsonObject ReadBack(const QString& path) {
  // Children are printed as a list of pairs, such as ["ExeName", {"Value": "..."}], because an
  // object keyed by tag would merge repeated tags. json.dumps escapes non-ASCII characters, so the
  // output does not depend on the console encoding.
  const QString script = QStringLiteral(
      "import json, sys, xml.etree.ElementTree as E\n"
      "root = E.parse(sys.argv[1]).getroot()\n"
      "print(json.dumps({'root': root.tag, 'children': [[c.tag, c.attrib] for c in root]}))\n");
  int code = 0;
  const QByteArray out = RunPython(script, {path}, &code);
  // ASSERT macros need a function returning void, so a failed parse is only recorded here. Output
  // that is no JSON then gives an empty object, and the caller's comparisons fail as well.
  EXPECT_EQ(code, 0) << "the document does not parse";
  return QJsonDocument::fromJson(out).object();
}

// Tags are appended to the caller's list, which must not be null and should start empty; the
// values are returned in the same order.
QStringList ValuesOf(const QJsonObject& doc, QStringList* tags) {
  QStringList values;
  for (const auto& child : doc.value(QStringLiteral("children")).toArray()) {
    const QJsonArray pair = child.toArray();
    *tags << pair[0].toString();
    const QJsonObject attributes = pair[1].toObject();
    // "Value" must be the only attribute, so an additional one fails the test even when the value
    // itself is right.
    EXPECT_EQ(attributes.keys(), QStringList{QStringLiteral("Value")});
    values << attributes.value(QStringLiteral("Value")).toString();
  }
  return values;
}

// The order matters: it is compared as a whole, and Description is picked by its index 4.
const QStringList kTags = {QStringLiteral("ExeName"), QStringLiteral("UserName"), QStringLiteral("EMail"),
                           QStringLiteral("Subject"), QStringLiteral("Description")};

// Only ExeName is set. Fields left empty still get their element, so the document has the same
// five children for every report tested here.
TEST(ExtraData, SilentReportHasThePathAndFourEmptyValues) {
  TempDir dir;
  const QString path = dir.File(QStringLiteral("ExtraData.xml"));
  TReportData report;
  report.ExeName = "/opt/Norvalis/bin/scanner";
  ASSERT_NO_THROW(SaveExtraData(path.toStdString(), report));
  EXPECT_EQ(ReadFileBytes(path), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                            "<Root>\r\n"
                                            "  <ExeName Value=\"/opt/Norvalis/bin/scanner\"/>\r\n"
                                            "  <UserName Value=\"\"/>\r\n"
                                            "  <EMail Value=\"\"/>\r\n"
                                            "  <Subject Value=\"\"/>\r\n"
                                            "  <Description Value=\"\"/>\r\n"
                                            "</Root>\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  // Only the owner may read or write the file, which can hold a user's name and mail address.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ExtraData, TypedTextIsEscapedAndReadsBackUnchanged) {
  TempDir dir;
  const QString path = dir.File(QStringLiteral("ExtraData.xml"));
  // The old content is longer than the new document, so a write that did not cut the file would
  // leave a tail of "z" for the byte comparison to find.
  WriteFileBytes(path, QByteArray(4096, 'z'));  // an older, longer file is replaced
  TReportData report;
  report.ExeName = "/opt/a&b/<scan>\"er\"";
  report.EMail = "ann.o'neil@example.test";
  report.Description = "It crashed when I clicked <Scan> & \"Fix\".\r\nSecond line\n\tГлава Ω 中文 \U0001F600";
  ASSERT_NO_THROW(SaveExtraData(path.toStdString(), report));
  // Line breaks and tabs are expected as character references, because an XML parser turns literal
  // ones in an attribute into spaces. "\r\n" thus becomes "&#13;&#10;". The apostrophe can stay as
  // it is, since the values are enclosed in double quotes.
  EXPECT_EQ(ReadFileBytes(path),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<Root>\r\n"
                       "  <ExeName Value=\"/opt/a&amp;b/&lt;scan&gt;&quot;er&quot;\"/>\r\n"
                       "  <UserName Value=\"\"/>\r\n"
                       "  <EMail Value=\"ann.o'neil@example.test\"/>\r\n"
                       "  <Subject Value=\"\"/>\r\n"
                       "  <Description Value=\"It crashed when I clicked &lt;Scan&gt; &amp; &quot;Fix&quot;.&#13;&#10;"
                       "Second line&#10;&#9;\xD0\x93\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0 \xCE\xA9 \xE4\xB8\xAD\xE6\x96\x87 "
                       "\xF0\x9F\x98\x80\"/>\r\n"
                       "</Root>\r\n"));
  QStringList tags;
  const QJsonObject doc = ReadBack(path);
  EXPECT_EQ(doc.value(QStringLiteral("root")).toString(), QStringLiteral("Root"));
  EXPECT_EQ(ValuesOf(doc, &tags),
            (QStringList{QString::fromStdString(report.ExeName), QString(), QString::fromStdString(report.EMail),
                         QString(), QString::fromStdString(report.Description)}));
  EXPECT_EQ(tags, kTags);
}

TEST(ExtraData, CharactersXmlCannotHoldBecomeReplacementCharacters) {
  TempDir dir;
  const QString path = dir.File(QStringLiteral("ExtraData.xml"));
  TReportData report;
  // A control character, a byte that is no UTF-8 (where a lone surrogate could stand in
  // UTF-16 text) and the noncharacter U+FFFF.
  report.Description =
      "a\x01\xFF"
      "b\xEF\xBF\xBF";
  ASSERT_NO_THROW(SaveExtraData(path.toStdString(), report));
  QStringList tags;
  // Index 4 is Description. The control character and the stray byte 0xFF each give one U+FFFD,
  // and the three bytes EF BF BF, being a single character, also give just one.
  EXPECT_EQ(ValuesOf(ReadBack(path), &tags).value(4), QStringLiteral("a\uFFFD\uFFFDb\uFFFD"));

  // The byte order mark U+FEFF is left out wherever it stands.
  report.Description = "\xEF\xBB\xBFx\xEF\xBB\xBFy";
  // Both marks vanish without a replacement character, the leading one as well as the one between
  // the letters. The document text is checked directly, without a file.
  EXPECT_NE(ExtraDataDocument(report).find("  <Description Value=\"xy\"/>\r\n"), std::string::npos);
}

TEST(ExtraData, FailuresRaise) {
  TempDir dir;
  TReportData report;
  // The parent folder does not exist and is not created on the way; the call has to raise.
  EXPECT_THROW(SaveExtraData(dir.File(QStringLiteral("missing/ExtraData.xml")).toStdString(), report), tolvex::Error);
  // A symbolic link at the path is not followed.
  const QString target = dir.File(QStringLiteral("target"));
  const QString link = dir.File(QStringLiteral("ExtraData.xml"));
  WriteFileBytes(target, "keep");
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
  EXPECT_THROW(SaveExtraData(link.toStdString(), report), tolvex::Error);
  // The unchanged target shows that nothing was written or truncated through the link before the
  // error was raised.
  EXPECT_EQ(ReadFileBytes(target), QByteArray("keep"));
}

}  // namespace
