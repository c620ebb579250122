// Path helpers: the one place that knows how folders and file names are spelt.
#pragma once

#include <QString>

namespace tolvex::platform {

// The delimiter every folder built by the program ends in.
inline constexpr QChar kPathDelimiter = u'/';

// Adds a trailing "/" unless the text already ends in one (an empty text stays empty).
QString IncludeTrailingDelimiter(const QString& folder);

// The text after the last "/" (the whole text when there is none).
QString FileNamePart(const QString& path);

// The text up to and including the last "/" (empty when there is none).
QString FolderPart(const QString& path);

// Full path of the running executable and its folder (ending in "/").
QString ExecutablePath();
QString ExecutableFolder();

// The user's own temporary folder (see catcher/tolvex_user_temp.h: $TMPDIR or $XDG_RUNTIME_DIR
// when the user's and closed to other writers, else a private folder under /tmp); ends
// in "/". Empty when no such folder can be had (for example /tmp is not writable).
QString TempFolder();

// $NORVA_ALLUSERS_DIR when set and not empty, else "/var/lib"; always ends in "/".
QString AllUsersFolder();

// Whether a file system object exists at the path (symbolic links are not followed).
bool PathExists(const QString& path);
bool FileExists(const QString& path);  // a regular file, following links

// The path in the file system's own encoding, for POSIX calls.
QByteArray NativePath(const QString& path);

}  // namespace tolvex::platform
