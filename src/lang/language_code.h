// Language codes ("de-de") and where their language files live.
#pragma once

#include <QString>

namespace tolvex::lang {

// <folder>/Languages/<code>.lng
QString LanguageFilePath(const QString& folder, const QString& code);

// The code for a locale name as the system spells it ("de_DE.UTF-8", "zh_TW"): chosen by
// the name's first two characters, then by the Chinese territories. An empty name means
// the locale could not be read and gives "en-us".
QString LanguageCodeForLocale(const QString& locale_name);

// The code of the user's locale: LC_ALL, else LC_MESSAGES, else LANG (the first that is set).
QString SystemLanguageCode();

// The name (as written on disk, without ".lng") of the first language file in
// <folder>/Languages/ whose language part equals the code's, ignoring case; empty when
// there is none or the code has no "-".
QString FindLanguageFileByPrefix(const QString& folder, const QString& code);

// The first six characters lower-cased when they look like "xx-yy" or "xx-yyy", else "en-us".
QString NormalizeLanguageCode(const QString& code);

}  // namespace tolvex::lang
