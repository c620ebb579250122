/*
 * Maps locale names to language codes and codes to ".lng" files. SystemLanguageCode takes the
 * locale from the environment and hands it to LanguageCodeForLocale, which looks at Chinese
 * territories before the general two-letter table. FindLanguageFileByPrefix finds a substitute
 * when a code has no file of its own. Unknown locales end up as English.
 */
#include "lang/language_code.h"

#include "platform/paths.h"

#include <QDir>

#include <cstdlib>

namespace tolvex::lang {

namespace {

constexpr char16_t kEnglish[] = u"en-us";

// A locale name's first two characters (its language letters) and the code they give.
struct KeyCode {
  const char16_t* key;
  const char16_t* code;
};

// First match wins; the keys are compared exactly as written.
constexpr KeyCode kKeyCodes[] = {
    {u"ar", u"ar-sa"}, {u"bg", u"en-us"}, {u"ca", u"es-ca"}, {u"zh", u"zh-cn"}, {u"cs", u"cs-cz"}, {u"de", u"de-de"},
    {u"es", u"es-es"}, {u"fi", u"fi-fi"}, {u"fr", u"fr-fr"}, {u"hr", u"en-us"}, {u"gr", u"gr-gr"}, {u"hu", u"hu-hu"},
    {u"it", u"it-it"}, {u"ja", u"ja-jp"}, {u"nl", u"nl-nl"}, {u"pl", u"pl-pl"}, {u"pt", u"pt-br"}, {u"ru", u"ru-ru"},
    {u"sl", u"sl-si"}, {u"sr", u"en-us"}, {u"sv", u"en-us"}, {u"tr", u"tr-tr"},
};

// The code of a Chinese locale by its territory, e.g. "zh_TW.UTF-8@variant" -> "TW".
struct TerritoryCode {
  const char16_t* territory;
  const char16_t* code;
};
constexpr TerritoryCode kChineseTerritories[] = {
    {u"TW", u"zh-tw"}, {u"HK", u"zh-tw"}, {u"MO", u"zh-tw"}, {u"CN", u"zh-cn"}, {u"SG", u"zh-cn"},
};

// The code for a Chinese locale name's territory; empty for any other name.
QString ChineseTerritoryCode(const QString& locale_name) {
  if (!locale_name.startsWith(u"zh")) return QString();
  QString rest = locale_name.mid(2);
  // For "_TW.UTF-8@variant" this leaves "_TW". A missing "." or "@" gives index -1, and left(-1)
  // keeps the whole string.
  rest = rest.left(rest.indexOf(u'.')).left(rest.indexOf(u'@'));
  for (const auto& entry : kChineseTerritories) {
    // Comparing only the end lets names with a script part match too, such as "zh_Hant_TW".
    if (rest.endsWith(QString::fromUtf16(entry.territory), Qt::CaseInsensitive)) return QString::fromUtf16(entry.code);
  }
  return QString();
}

QString EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? QString::fromLocal8Bit(value) : QString();
}

}  // namespace

QString LanguageFilePath(const QString& folder, const QString& code) {
  return QString::fromStdString(platform::IncludeTrailingDelimiter(folder.toStdString())) +
         QStringLiteral("Languages/") + code + QStringLiteral(".lng");
}

QString LanguageCodeForLocale(const QString& locale_name) {
  if (locale_name.isEmpty()) return QString::fromUtf16(kEnglish);
  const QString territory_code = ChineseTerritoryCode(locale_name);
  if (!territory_code.isEmpty()) return territory_code;
  // Only the language letters count: "de_AT.UTF-8" gives "de-de". "C" and "POSIX" match no key and
  // give English.
  const QString key = locale_name.left(2);
  for (const auto& entry : kKeyCodes) {
    if (key == QString::fromUtf16(entry.key)) return QString::fromUtf16(entry.code);
  }
  return QString::fromUtf16(kEnglish);
}

QString SystemLanguageCode() {
  // Follows the POSIX precedence. The first non-empty variable decides alone: with LC_ALL=C, a
  // German LANG is not considered.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = EnvValue(name);
    if (!value.isEmpty()) return LanguageCodeForLocale(value);
  }
  return LanguageCodeForLocale(QString());
}

// Compares only the part before the first hyphen, so "pt-pt" can find "pt-br". The list is
// unsorted, so among several matches the directory order decides. A code without a hyphen gives
// empty text.
QString FindLanguageFileByPrefix(const QString& folder, const QString& code) {
  const QStringList parts = code.split(u'-');
  if (parts.size() < 2) return QString();
  // Only names ending in ".lng" exactly, so the name found opens through LanguageFilePath.
  const QDir dir(
      QString::fromStdString(platform::IncludeTrailingDelimiter(folder.toStdString())) + QStringLiteral("Languages"),
      QStringLiteral("*.lng"), QDir::Unsorted, QDir::Files | QDir::CaseSensitive);
  for (const QString& file_name : dir.entryList()) {
    // Cuts off ".lng", which the name filter guarantees.
    const QString name = file_name.chopped(4);
    const QStringList name_parts = name.split(u'-');
    if (name_parts.size() >= 2 && name_parts.first().compare(parts.first(), Qt::CaseInsensitive) == 0) return name;
  }
  return QString();
}

QString NormalizeLanguageCode(const QString& code) {
  const QString result = code.left(6).toLower();
  // The size test comes first, so index 2 exists. "de-DE" becomes "de-de", while "de_DE" gives
  // English.
  if ((result.size() == 5 || result.size() == 6) && result[2] == u'-') return result;
  return QString::fromUtf16(kEnglish);
}

}  // namespace tolvex::lang
