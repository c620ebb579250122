/*
 * File access through POSIX descriptors, with failures reported as errno values or a status
 * instead of exceptions. Reading goes through ReadInputFile: OpenInputFile opens and checks the
 * file, ReadOpenedFile fetches the content, and both record the outcome in the same InputFile.
 * Replacing writes a temporary file beside the target and renames it over the target, so the name
 * leads to either the old content or the new. Reads and writes interrupted by a signal are
 * repeated.
 */
#include "platform/file_io.h"

#include "platform/errno_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace tolvex::platform {

// getrandom may deliver fewer bytes than asked, so the loop fills the rest of the value.
uint64_t RandomNumber() {
  uint64_t value = 0;
  for (size_t got = 0; got < sizeof value;) {
    const ssize_t n = ::getrandom(reinterpret_cast<char*>(&value) + got, sizeof value - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      // No random source: the clock still varies the number.
      value ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
      break;
    }
  }
  return value;
}

namespace {

// A random number in base 36 (digits and lower-case letters), for names nobody can guess.
std::string RandomName() {
  uint64_t value = RandomNumber();
  std::string digits;
  // Runs at least once, so zero gives "0". Digits come out lowest first and are put in front: 37
  // gives "11".
  do {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
    value /= 36;
  } while (value != 0);
  return digits;
}

}  // namespace

// Continues after partial writes until all bytes are out. Returns 0 or the errno of the failure,
// by which time part of the data may have been written.
int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

// `fill` writes through the descriptor and returns 0 or an error code; it must not close the
// descriptor, as that happens here. The temporary file lives in the same folder because a rename
// cannot cross file systems.
int ReplaceFileIn(int folder, const std::string& name, const std::string& temp_suffix,
                  const std::function<int(int fd)>& fill) {
  std::string temp;
  int made = -1;
  for (int attempt = 0; attempt < 100 && made < 0; ++attempt) {
    temp.assign(1, '.').append(name).append(1, '.').append(RandomName()).append(temp_suffix);
    // O_EXCL makes an existing name fail with EEXIST, the one error that is worth another random
    // name. The owner-only mode carries over to the final file unless `fill` changes it.
    made = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0 && errno != EEXIST) break;
  }
  if (made < 0) return errno;
  int code = fill(made);
  // Closing can report a write error that came late, so it also prevents the rename; an earlier
  // error from `fill` takes precedence.
  if (::close(made) != 0 && code == 0) code = errno;
  if (code == 0 && ::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) code = errno;
  if (code != 0) ::unlinkat(folder, temp.c_str(), 0);
  return code;
}

std::vector<std::string> FolderEntryNames(int folder, size_t max_names) {
  std::vector<std::string> names;
  // A listing of its own (a second descriptor), from the start whatever was read before.
  const int listing = ::dup(folder);
  if (listing < 0) return names;
  // On success the stream owns the duplicate and closedir closes it; the caller's descriptor stays
  // open. The two share one read position, hence the rewind, and the listing moves the caller's
  // position as well.
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return names;
  }
  ::rewinddir(dir);
  while (names.size() < max_names) {
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

int SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  // errno is saved before close can change it.
  const int code = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return code;
}

// Copies from the current position of `from` to its end; neither descriptor is closed.
int CopyAll(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    const int code = WriteAll(to, std::string_view(buffer, static_cast<size_t>(n)));
    if (code != 0) return code;
  }
}

std::string InputFile::Why() const {
  switch (status) {
    case Status::Ok:
      return "read";
    case Status::Missing:
      return "no such file";
    case Status::NotPlainFile:
      return "not a plain file";
    case Status::TooLarge:
      return "larger than the size limit";
    case Status::Unreadable:
      break;
  }
  return "cannot be read: " + ErrnoText(error);
}

// Returns an open descriptor that the caller must close, or -1 with the reason in `result`. The
// type and size checks use fstat on the open descriptor, so they concern the very file that will
// be read, even if the path changes meanwhile.
int OpenInputFile(const std::string& path, const InputFileOptions& options, InputFile* result) {
  std::memset(&result->info, 0, sizeof result->info);
  result->bytes.clear();
  result->error = 0;
  // O_NONBLOCK lets the opening of a FIFO for reading return at once instead of waiting for a
  // writer; the type check below then refuses it.
  int flags = (options.read_write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (!options.follow_links) flags |= O_NOFOLLOW;
  const int fd = path.empty() ? -1 : ::open(path.c_str(), flags);
  if (fd < 0) {
    result->error = path.empty() ? ENOENT : errno;
    if (result->error == ENOENT || result->error == ENOTDIR) {
      result->status = InputFile::Status::Missing;
    } else if (result->error == ELOOP || result->error == EISDIR || result->error == ENXIO) {
      // ELOOP: a refused link; ENXIO: a socket, or a FIFO opened for writing without a reader.
      result->status = InputFile::Status::NotPlainFile;
    } else {
      result->status = InputFile::Status::Unreadable;
    }
    return -1;
  }
  if (::fstat(fd, &result->info) != 0) {
    result->error = errno;
    result->status = InputFile::Status::Unreadable;
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(result->info.st_mode)) {
    result->status = InputFile::Status::NotPlainFile;
    ::close(fd);
    return -1;
  }
  // A file of exactly max_bytes is accepted. ReadOpenedFile checks again, since the file may grow
  // after this.
  if (result->info.st_size > options.max_bytes) {
    result->status = InputFile::Status::TooLarge;
    ::close(fd);
    return -1;
  }
  result->status = InputFile::Status::Ok;
  return fd;
}

void ReadOpenedFile(int fd, int64_t max_bytes, InputFile* result) {
  result->bytes.clear();
  char buffer[16384];
  for (;;) {
    // One byte more than allowed tells a file that grew past the cap.
    const int64_t room = max_bytes + 1 - static_cast<int64_t>(result->bytes.size());
    // With a cap of 10, room starts at 11. After 10 bytes it is 1: reading nothing more means the
    // file fits, an eleventh byte makes it too large.
    const ssize_t n = ::read(fd, buffer, static_cast<size_t>(std::min<int64_t>(room, sizeof buffer)));
    if (n < 0) {
      if (errno == EINTR) continue;
      result->error = errno;
      result->status = InputFile::Status::Unreadable;
      // Partial content is dropped, so bytes are left in the result only together with the status
      // Ok.
      result->bytes.clear();
      return;
    }
    if (n == 0) break;
    result->bytes.append(buffer, static_cast<size_t>(n));
    if (static_cast<int64_t>(result->bytes.size()) > max_bytes) {
      result->status = InputFile::Status::TooLarge;
      result->bytes.clear();
      return;
    }
  }
  result->status = InputFile::Status::Ok;
}

InputFile ReadInputFile(const std::string& path, const InputFileOptions& options) {
  InputFile result;
  const int fd = OpenInputFile(path, options, &result);
  if (fd < 0) return result;
  ReadOpenedFile(fd, options.max_bytes, &result);
  ::close(fd);
  return result;
}

}  // namespace tolvex::platform
