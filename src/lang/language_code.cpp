#include "lang/language_code.h"

#include "platform/paths.h"

#include <QDir>

#include <cstdlib>

namespace tolvex::lang {

namespace {

constexpr char16_t kEnglish[] = u"en-us";

struct KeyCode {
  const char16_t* number_key;  // the language identifier's last two hex digits
  const char16_t* name_key;    // the locale name's first two characters
  const char16_t* code;
};

// First match wins; the keys are compared exactly as written.
constexpr KeyCode kKeyCodes[] = {
    {u"01", u"ar", u"ar-sa"}, {u"02", u"bg", u"en-us"}, {u"03", u"ca", u"es-ca"}, {u"04", u"zh", u"zh-cn"},
    {u"05", u"cs", u"cs-cz"}, {u"07", u"de", u"de-de"}, {u"0a", u"es", u"es-es"}, {u"0b", u"fi", u"fi-fi"},
    {u"0c", u"fr", u"fr-fr"}, {u"1a", u"hr", u"en-us"}, {u"08", u"gr", u"gr-gr"}, {u"0e", u"hu", u"hu-hu"},
    {u"10", u"it", u"it-it"}, {u"11", u"ja", u"ja-jp"}, {u"13", u"nl", u"nl-nl"}, {u"15", u"pl", u"pl-pl"},
    {u"16", u"pt", u"pt-br"}, {u"19", u"ru", u"ru-ru"}, {u"24", u"sl", u"sl-si"}, {nullptr, u"sr", u"en-us"},
    {u"1d", u"sv", u"en-us"}, {u"1f", u"tr", u"tr-tr"},
};

// The locale numbers of the Chinese territories, by the territory of the locale name.
struct TerritoryNumber {
  const char16_t* territory;
  int number;
};
constexpr TerritoryNumber kChineseTerritories[] = {
    {u"TW", 1028}, {u"HK", 3076}, {u"MO", 5124}, {u"CN", 2052}, {u"SG", 4100},
};

int ChineseLocaleNumber(const QString& locale_name) {
  if (!locale_name.startsWith(u"zh")) return 0;
  // "zh_TW.UTF-8@variant" -> "TW"
  QString rest = locale_name.mid(2);
  rest = rest.left(rest.indexOf(u'.')).left(rest.indexOf(u'@'));
  for (const auto& entry : kChineseTerritories) {
    if (rest.endsWith(QString::fromUtf16(entry.territory), Qt::CaseInsensitive)) return entry.number;
  }
  return 0;
}

QString EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? QString::fromLocal8Bit(value) : QString();
}

}  // namespace

QString LanguageFilePath(const QString& folder, const QString& code) {
  return platform::IncludeTrailingDelimiter(folder) + QStringLiteral("Languages/") + code + QStringLiteral(".lng");
}

QString LanguageCodeForLocale(const QString& locale_name) {
  if (locale_name.isEmpty()) return QString::fromUtf16(kEnglish);  // key "09", locale 1033
  const QString key = locale_name.left(2);
  QString code = QString::fromUtf16(kEnglish);
  for (const auto& entry : kKeyCodes) {
    if ((entry.number_key && key == QString::fromUtf16(entry.number_key)) ||
        key == QString::fromUtf16(entry.name_key)) {
      code = QString::fromUtf16(entry.code);
      break;
    }
  }
  switch (ChineseLocaleNumber(locale_name)) {
    case 1028:
    case 3076:
    case 5124:
      return QStringLiteral("zh-tw");
    case 2052:
    case 4100:
      return QStringLiteral("zh-cn");
    default:
      return code;
  }
}

QString SystemLanguageCode() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = EnvValue(name);
    if (!value.isEmpty()) return LanguageCodeForLocale(value);
  }
  return LanguageCodeForLocale(QString());
}

QString FindLanguageFileByPrefix(const QString& folder, const QString& code) {
  const QStringList parts = code.split(u'-');
  if (parts.size() < 2) return QString();
  // Only names ending in ".lng" exactly, so the name found opens through LanguageFilePath.
  const QDir dir(platform::IncludeTrailingDelimiter(folder) + QStringLiteral("Languages"), QStringLiteral("*.lng"),
                 QDir::Unsorted, QDir::Files | QDir::CaseSensitive);
  for (const QString& file_name : dir.entryList()) {
    const QString name = file_name.chopped(4);
    const QStringList name_parts = name.split(u'-');
    if (name_parts.size() >= 2 && name_parts.first().compare(parts.first(), Qt::CaseInsensitive) == 0) return name;
  }
  return QString();
}

QString NormalizeLanguageCode(const QString& code) {
  const QString result = code.left(6).toLower();
  if ((result.size() == 5 || result.size() == 6) && result[2] == u'-') return result;
  return QString::fromUtf16(kEnglish);
}

}  // namespace tolvex::lang
