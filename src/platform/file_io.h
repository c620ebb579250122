// Whole writes to a descriptor, and bounded reads of files that another user could
// have placed (settings, language and skin files, pictures, the limit file).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::platform {

// 64 random bits from the system (getrandom); should it have none, the clock's count.
uint64_t RandomNumber();

// 0 when every byte was written, else the errno of the failed write.
int WriteAll(int fd, std::string_view bytes);
// Copies everything from `from` (from its current offset to its end) to `to`: 0, or the
// errno of the failed read or write.
int CopyAll(int from, int to);

// Puts a file `name` into the open folder whole at once: a new file beside it
// (".<name>.<random><temp_suffix>", mode 0600, made afresh, never through a link) is
// filled by `fill` (which returns 0, or an errno) and renamed over `name`, so a reader
// sees the old file or the whole new one; on failure the new file is removed. 0, or the
// errno of the step that failed.
int ReplaceFileIn(int folder, const std::string& name, const std::string& temp_suffix,
                  const std::function<int(int fd)>& fill);

// The names in an open folder, "." and ".." left out, at most `max_names` of them, as the
// system lists them; none when it cannot be listed. The descriptor stays open.
std::vector<std::string> FolderEntryNames(int folder, size_t max_names);

// Flushes a file at `path` (not followed when it is a link) to the disk: 0, or the errno
// of the failed open or flush.
int SyncFile(const std::string& path);

// Size caps for files read whole: generous for what they hold, small enough that a
// planted file cannot stall a run or exhaust memory.
constexpr int64_t kMaxTextFileBytes = 1024 * 1024;          // INI, ".reg" and language files
constexpr int64_t kMaxPictureFileBytes = 16 * 1024 * 1024;  // PNG pictures

struct InputFileOptions {
  int64_t max_bytes = kMaxTextFileBytes;
  bool follow_links = true;  // false: a symbolic link as the last part of the path is refused
  bool read_write = false;   // open for reading and writing (for a caller that rewrites the file)
};

struct InputFile {
  enum class Status {
    Ok,
    Missing,       // no file at the path (ENOENT / ENOTDIR)
    NotPlainFile,  // a FIFO, socket, device, folder, or a link where links are refused
    TooLarge,      // more than max_bytes
    Unreadable,    // open or read failed; `error` holds the errno
  };
  Status status = Status::Unreadable;
  int error = 0;      // errno of the failed call (also for Missing and refused links)
  struct stat info;   // of the opened file, valid once it was opened (owner, mode, size)
  std::string bytes;  // the whole content when status is Ok

  bool ok() const { return status == Status::Ok; }
  // Why the file was refused, in words for a trace line ("not a plain file", ...).
  std::string Why() const;
};

// Opens `path` so that the open can never block (O_NONBLOCK: a FIFO with no writer,
// O_NOCTTY: a terminal) and accepts it only when it is a plain file of at most
// options.max_bytes. Returns the descriptor (the caller closes it) with result->status
// Ok and result->info filled, or -1 with result->status telling why.
int OpenInputFile(const std::string& path, const InputFileOptions& options, InputFile* result);
// Reads an opened file from its current offset, at most max_bytes: result->bytes, or
// status TooLarge when there is more, Unreadable when a read fails.
void ReadOpenedFile(int fd, int64_t max_bytes, InputFile* result);
// Both steps at once; the descriptor is closed again. Never raises, never blocks.
InputFile ReadInputFile(const std::string& path, const InputFileOptions& options = {});

}  // namespace tolvex::platform
