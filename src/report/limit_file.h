// The daily-limit file as one run uses it: opened without blocking, trusted only when it
// is a plain file of sane size owned by the user or by root, and locked for the whole
// read-modify-write so simultaneous runs book every report exactly once.
#pragma once

#include "platform/profile_ini.h"

#include <cstdint>
#include <string>

namespace tolvex::report {

// A limit file holds a few lines; anything larger is not a limit file.
inline constexpr int64_t kLimitFileMaxSize = 64 * 1024;

class LimitFile {
 public:
  // Opens (creating it when missing and the folder allows) and reads the file. When it
  // can be written, an exclusive lock is held until the object goes; the lock is taken on
  // the very file that the path names (a save renames a new file over it, so a run that
  // waited on the old one opens again). A file that cannot be written but can be read
  // (root's, in a folder the user may not write) is read without a lock.
  // Raises Error, without blocking, when the path is not a plain file (a pipe, a device,
  // a link), is larger than kLimitFileMaxSize, belongs to another user than the effective
  // one or root, cannot be opened, or stays locked by another run for several seconds.
  explicit LimitFile(const std::string& path);
  ~LimitFile();
  LimitFile(const LimitFile&) = delete;
  LimitFile& operator=(const LimitFile&) = delete;

  platform::ProfileIni& Ini() { return ini_; }
  // Writes the whole file at once (a new file renamed over the old one) while the lock is
  // still held. Raises platform::ProfileIniError. The new file reaches the disk when
  // SyncLimitBooking (daily_limit.h) flushes it, not before the rename: the next run sees
  // the booking at once either way, and the crashed process need not wait for the disk.
  void Save() const;

 private:
  std::string path_;
  int fd_ = -1;
  platform::ProfileIni ini_;
};

}  // namespace tolvex::report
