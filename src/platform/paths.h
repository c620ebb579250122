// Path helpers: the one place that knows how folders and file names are spelt.
#pragma once

#include <string>

namespace tolvex::platform {

// The delimiter every folder built by the program ends in.
inline constexpr char kPathDelimiter = '/';

// Adds a trailing "/" unless the text already ends in one (an empty text stays empty).
std::string IncludeTrailingDelimiter(const std::string& folder);

// The text after the last "/" (the whole text when there is none).
std::string FileNamePart(const std::string& path);

// The text up to and including the last "/" (empty when there is none).
std::string FolderPart(const std::string& path);

// Full path of the running executable and its folder (ending in "/").
std::string ExecutablePath();
std::string ExecutableFolder();

// The user's own temporary folder (see catcher/tolvex_user_temp.h: $TMPDIR or $XDG_RUNTIME_DIR
// when the user's and closed to other writers, else a private folder under /tmp); ends
// in "/". Empty when no such folder can be had (for example /tmp is not writable).
std::string TempFolder();

// $NORVA_ALLUSERS_DIR when set and not empty, else "/var/lib"; always ends in "/".
std::string AllUsersFolder();

// Whether a file system object exists at the path (symbolic links are not followed).
bool PathExists(const std::string& path);
bool FileExists(const std::string& path);  // a regular file, following links

}  // namespace tolvex::platform
