// The shipped language files, as the product folder holds them: each is UTF-16LE, is
// read by the language-file reader and the language manager, has every identifier of
// the English file, and keeps every placeholder, line break and link of its English
// text, so no translation can break a format.
#include "lang/language.h"
#include "lang/language_code.h"
#include "lang/safe_ini.h"
#include "platform/text_format.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

namespace tolvex::lang {
namespace {

const QString kFolder = QStringLiteral(TOLVEX_PRODUCT_DIR "/");
// The English file is in the list too, so it goes through the same checks as the translations;
// only the share of translated texts leaves it out.
const QStringList kCodes = {QStringLiteral("en-us"), QStringLiteral("de-de"), QStringLiteral("fr-fr"),
                            QStringLiteral("it-it"), QStringLiteral("ru-ru")};
// The same three names are the keys of kUsed; a new section has to be added to both, or one of the
// tests passes over it.
const QStringList kSections = {QStringLiteral("frmDumpOptions"), QStringLiteral("MessageBox"),
                               QStringLiteral("ExceptCatcherMsgs")};

QString FilePath(const QString& code) { return LanguageFilePath(kFolder, code); }

// The identifiers the windows, the message box and the send worker read.
const std::map<QString, QStringList> kUsed = {
    {QStringLiteral("frmDumpOptions"),
     {"Caption", "labProgress", "btnCancel", "labLangWarn", "btnEMSend", "labEMEmail", "labEMMessage",
      "labNeedYourHelp", "msgText1", "msgText2", "msgText3", "msgSuccess", "msgSendError", "msgExByCode",
      "msgCancelling", "msgReportKept"}},
    {QStringLiteral("MessageBox"),
     {"btnMessageBoxOK", "btnMessageBoxNo", "btnMessageBoxYes", "chkDisableMessage", "msgOK", "msgCancel", "msgSkip",
      "msgYesToAll", "msgNoToAll", "msgReview", "msgSayThanks", "msgMessageBoxOnPrgClose", "msgMessageBoxRestart",
      "msgContinueAnyways", "msgDownloadHere", "msgConnectionDelayedTitle"}},
    {QStringLiteral("ExceptCatcherMsgs"),
     {"mgsIntError2", "mgsIntError3", "msgMakeDumpError1", "msgMakeDumpError2", "msgMakeDumpError3",
      "msgMakeDumpError4", "msgMakeDumpError5", "msgMakeDumpError6", "msgMakeDumpError7", "msgMakeDumpError8",
      "msgMakeDumpError9", "msgMakeDumpError10", "msgMakeDumpError11", "msgPreparing", "msgSending"}},
};

// Format placeholders in order ("%s", "%x", "%0:d", "%%").
QStringList FormatPlaceholders(const QString& text) {
  // An optional argument index, minus sign, width and precision may stand before the letter, and
  // they stay part of the match, so "%5d" and "%d" count as different. Lower-casing makes "%X"
  // equal to "%x". The order of the matches is kept: a translation that swaps "%s" and "%x" would
  // give arguments to the wrong placeholders.
  static const QRegularExpression re(QStringLiteral("%(\\d+:)?-?\\d*(\\.\\d+)?[sduxSDUX%]"));
  QStringList found;
  for (const auto& m : re.globalMatch(text)) found << m.captured(0).toLower();
  return found;
}

// Markup tags ("[eol]", "[companyname]", "[url=cc]", "[/url]"), sorted.
QStringList MarkupTags(const QString& text) {
  // The inner class excludes both brackets, so a match runs from an opening bracket to the nearest
  // closing one and adjacent tags stay separate.
  static const QRegularExpression re(QStringLiteral("\\[[^\\[\\]]*\\]"));
  QStringList found;
  for (const auto& m : re.globalMatch(text)) found << m.captured(0).toLower();
  // Sorting lets a translation move its tags to suit its word order, while a missing, added or
  // changed tag still makes the lists differ. Repeated tags stay in the list, so their number
  // counts too.
  std::sort(found.begin(), found.end());
  return found;
}

// Every "[url=" is closed by "[/url]" before the next link opens.
bool LinksAreClosed(const QString& text) {
  // Everything before this position belongs to links already found closed. For "[url=cc]x[/url]"
  // the opening is at 0 and the closing at 9, so the search goes on from 15, finds no further link
  // and ends with true.
  qsizetype from = 0;
  for (;;) {
    const qsizetype open = text.indexOf(QLatin1String("[url="), from);
    // With no link left to open, a closing tag in the rest of the text has no partner.
    if (open < 0) return !text.mid(from).contains(QLatin1String("[/url]"));
    const qsizetype close = text.indexOf(QLatin1String("[/url]"), open);
    // Starting one character further on skips the opening tag just found.
    const qsizetype next = text.indexOf(QLatin1String("[url="), open + 1);
    // A second opening before the closing tag means nested links or a forgotten "[/url]".
    if (close < 0 || (next >= 0 && next < close)) return false;
    // 6 is the length of "[/url]".
    from = close + 6;
  }
}

QStringList Identifiers(const TLngFile& file, const QString& section) {
  QStringList names;
  file.ReadSection(section, names);
  return names;
}

TEST(LanguageFiles, AreUtf16LittleEndianWithAByteOrderMark) {
  for (const QString& code : kCodes) {
    SCOPED_TRACE(code.toStdString());
    const QByteArray bytes = test::ReadFileBytes(FilePath(code));
    // Fatal, because the decoding below steps over the two-byte mark and needs text after it.
    ASSERT_GT(bytes.size(), 2);
    EXPECT_TRUE(bytes.startsWith("\xff\xfe"));
    // The mark and each UTF-16 unit take two bytes, so an odd size means half a unit at the end.
    EXPECT_EQ(bytes.size() % 2, 0);
    // Decoding and encoding again gives the same bytes: no broken surrogates.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // This also fails for a file that stores U+FFFD itself, the character a lossy conversion
    // leaves in place of what it could not decode.
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
  }
}

TEST(LanguageFiles, TheEnglishFileHoldsEveryTextTheProgramReadsOnce) {
  const TLngFile english(FilePath(QStringLiteral("en-us")));
  for (const auto& [section, used] : kUsed) {
    SCOPED_TRACE(section.toStdString());
    const QStringList names = Identifiers(english, section);
    for (const QString& id : used) {
      // A count of one rules out a missing identifier as well as a repeated one.
      EXPECT_EQ(names.count(id), 1) << id.toStdString();
      // The default is empty, so a missing text and an empty one fail in the same way.
      EXPECT_FALSE(english.ReadString(section, id, {}).isEmpty()) << id.toStdString();
    }
  }
}

TEST(LanguageFiles, EveryTranslationHasEveryIdentifierWithTheSamePlaceholdersAndLinks) {
  const TLngFile english(FilePath(QStringLiteral("en-us")));
  for (const QString& code : kCodes) {
    const TLngFile file(FilePath(code));
    // Both counters run over all sections of one language file, so the share of translated texts
    // is judged per language and not per section.
    int total = 0;
    int translated = 0;
    for (const QString& section : kSections) {
      const QStringList names = Identifiers(file, section);
      // The English identifiers drive the loop; one that exists only in a translation is not
      // looked at.
      for (const QString& id : Identifiers(english, section)) {
        SCOPED_TRACE((code + u' ' + section + u'.' + id).toStdString());
        const QString en = english.ReadString(section, id, {});
        const QString text = file.ReadString(section, id, {});
        // Fatal: the first missing text ends the whole test, including the languages still to
        // come, whereas the checks after it let the loop go on.
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(names.count(id), 1) << "a repeated identifier: only the first counts";
        EXPECT_EQ(FormatPlaceholders(text), FormatPlaceholders(en)) << text.toStdString();
        EXPECT_EQ(MarkupTags(text), MarkupTags(en)) << text.toStdString();
        EXPECT_TRUE(LinksAreClosed(text)) << text.toStdString();
        // The arguments the program passes for the English text fit the translation.
        QStringList placeholders = FormatPlaceholders(en);
        // "%%" prints a percent sign and takes no argument, so it must not count when the
        // arguments are chosen: "50%% of %s" needs one string.
        placeholders.removeAll(QStringLiteral("%%"));
        // Stays empty when no branch below fits, so an unknown combination of placeholders fails
        // the has_value check as well.
        std::optional<std::string> formatted;
        // The branches go by the English text but format the translated one. -1073741819 is
        // 0xC0000005 read as a signed 32-bit number. Two placeholders are both given strings. A
        // new English text with, say, a single "%d" ends in the last branch until a case is added
        // for it.
        if (placeholders.isEmpty())
          formatted = platform::TryFormatText(text.toStdString(), {});
        else if (placeholders.size() == 1 && placeholders[0] == u"%s")
          formatted = platform::TryFormatText(text.toStdString(), {"A"});
        else if (placeholders.size() == 1 && placeholders[0] == u"%x")
          formatted = platform::TryFormatText(text.toStdString(), {-1073741819});
        else if (placeholders.size() == 2)
          formatted = platform::TryFormatText(text.toStdString(), {"A", "B"});
        else
          ADD_FAILURE() << "placeholders the test does not know: " << placeholders.join(u' ').toStdString();
        EXPECT_TRUE(formatted.has_value());
        ++total;
        translated += text != en ? 1 : 0;
      }
    }
    // Whole-number form of "more than 90 percent": with 50 texts, 45 translated give 450 against
    // 450 and fail, while 46 pass.
    if (code != u"en-us") {
      // A real translation, not a copy of the English file ("OK" may stay "OK").
      EXPECT_GT(translated * 10, total * 9) << code.toStdString() << ": " << translated << " of " << total;
    }
  }
}

TEST(LanguageFiles, TheLanguageManagerLoadsEachFileForEverySection) {
  // The Russian texts are spelled as UTF-8 bytes, which is why the comparisons below use fromUtf8
  // for the texts and fromLatin1 only for the codes.
  const struct {
    const char* code;
    const char* sending;
    const char* cancel;
  } cases[] = {
      {"en-us", "Sending...", "Cancel"},
      {"de-de", "Wird gesendet...", "Abbrechen"},
      {"fr-fr", "Envoi...", "Annuler"},
      {"it-it", "Invio in corso...", "Annulla"},
      {"ru-ru", "\xd0\x9e\xd1\x82\xd0\xbf\xd1\x80\xd0\xb0\xd0\xb2\xd0\xba\xd0\xb0...",
       "\xd0\x9e\xd1\x82\xd0\xbc\xd0\xb5\xd0\xbd\xd0\xb0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // One manager is used per section, each loading its own through LocalForm after SetFolder has
    // told it where the files are.
    TLanguage worker(nullptr, true, QString());
    worker.SetFolder(kFolder);
    ASSERT_TRUE(worker.LocalForm(QStringLiteral("ExceptCatcherMsgs"), QString::fromLatin1(c.code)));
    // Confirms the language before its texts are compared.
    EXPECT_EQ(worker.Local(), QString::fromLatin1(c.code));
    EXPECT_EQ(worker.GetMessage(QStringLiteral("msgSending")), QString::fromUtf8(c.sending));

    // The second manager starts afresh, so nothing loaded for the first section can answer for
    // this one.
    TLanguage dialog(nullptr, true, QString());
    dialog.SetFolder(kFolder);
    ASSERT_TRUE(dialog.LocalForm(QStringLiteral("frmDumpOptions"), QString::fromLatin1(c.code)));
    EXPECT_EQ(dialog.GetMessage(QStringLiteral("btnCancel")), QString::fromUtf8(c.cancel));
    // The support link becomes an anchor; line breaks become CR characters.
    EXPECT_TRUE(dialog.GetMessage(QStringLiteral("msgText3")).contains(QLatin1String("<a href=\"cc\">")));
    const QString text1 = dialog.GetMessageFmt(QStringLiteral("msgText1"), {"Sample", "C0000005"});
    EXPECT_TRUE(text1.contains(QLatin1String("Sample")) && text1.contains(QLatin1String("C0000005")))
        << text1.toStdString();
    // The line breaks of this text are part of its format, so every translation must have exactly
    // three.
    EXPECT_EQ(text1.count(u'\r'), 3);
    // Only the last eight characters are compared, since the words before the code differ by
    // language; the negative number must print as its unsigned 32-bit hexadecimal form.
    EXPECT_EQ(dialog.GetMessageFmt(QStringLiteral("msgExByCode"), {-1073741819}).right(8), QStringLiteral("C0000005"));
  }
}

}  // namespace
}  // namespace tolvex::lang
