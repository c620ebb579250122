// Working folders and files that only the running user may read.
#pragma once

#include "platform/error.h"

#include <sys/types.h>

#include <string>

namespace tolvex::platform {

// Raised when a folder or file cannot be made private; what() says why.
class PrivatePathError : public Error {
 public:
  explicit PrivatePathError(const std::string& message) : Error(message) {}
};

// Makes the folders of `path` that are missing, one after the other from the top, each
// with `mode` under the umask, like "mkdir -p". A part that is there must be a folder
// (links followed). Returns 0, or the errno of the step that failed (ENOTDIR for a part
// that is no folder) with that part's path in `failed` when given.
int MakeFolderPath(const std::string& path, mode_t mode, std::string* failed = nullptr);

// Creates the folder and its missing parents; the folder itself (not its parents) is
// mode 0700. An existing folder is accepted only when it is a real folder (not a
// symbolic link) owned by the effective user; its mode is then narrowed to 0700.
// Raises PrivatePathError otherwise.
void EnsurePrivateFolder(const std::string& folder);

// Opens (creating or truncating) a file for writing with mode 0600 without following a
// symbolic link at the last component; anything but a plain file at the path is refused.
// The file is locked (flock, exclusive) through the very descriptor it is cut to zero
// length through, and stays locked until that descriptor is closed: a file that another
// program holds locked is never truncated. Returns the descriptor; for a locked file
// returns -1 and sets *locked_by_other when given, else raises; raises PrivatePathError
// for every other failure.
int CreatePrivateFile(const std::string& path, bool* locked_by_other = nullptr);

// Sets mode 0600 on an existing file that some library created with the umask's mode.
void MakeFilePrivate(const std::string& path);

// Removes a file if it exists; true when it is gone afterwards.
bool RemoveFileIfExists(const std::string& path);

}  // namespace tolvex::platform
