// The user's working folder "kvCrReps/" and the private folders of runs and crashes in
// it. Every run of Tolvex works in a folder of its own, so any number of crashes can be
// reported at once; the catcher gives each crash a folder of its own for the archive.
// Folder names carry their owner (tolvex_handoff.h): "run-<pid>-<start>-XXXXXX" (a Tolvex
// run) and "crash-<pid>-<start>-<tid>-<n>" (a crashed process), where <start> is the
// owner's start time from /proc, so a reused process identifier never keeps a folder alive.
#pragma once

#include "platform/unique_fd.h"

#include <string>

namespace tolvex::report {

// The user's temporary folder + "kvCrReps/". Raises Error when the user has no
// temporary folder of their own.
std::string ReportWorkingFolder();

// Removes the folders "run-..." and "crash-..." directly in the working folder whose
// owner process has ended and that no live run holds (see RunFolder, ArchiveFolderLock),
// with the files in them; also a "Dump.dmp" and "ExtraData.xml" left directly in the
// working folder by older versions. Never raises; returns the number of folders removed.
int RemoveLeftoversOfDeadRuns(const std::string& working_folder);

// This run's own folder in the working folder, mode 0700, locked while the object lives
// and removed with everything in it when it goes. Raises platform::PrivatePathError when
// it cannot be created.
class RunFolder {
 public:
  explicit RunFolder(const std::string& working_folder);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  // Ends in "/".
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  platform::UniqueFd lock_;
};

// Puts a copy of the run's archive at archive_path whole at once: written to a new file
// (mode 0600) beside it, then renamed over whatever was there, so runs given the same
// path never see half an archive. Only into a folder that is there, is not a symbolic
// link, belongs to the user and is closed to other writers. Raises
// platform::PrivatePathError ("Cannot put the archive at '...': why").
void PublishArchive(const std::string& run_archive, const std::string& archive_path);

// Holds a shared lock on the folder of the report archive while the run writes and sends
// it, so another run's clean-up never takes it away. Does nothing when the folder cannot
// be opened. Never raises.
class ArchiveFolderLock {
 public:
  explicit ArchiveFolderLock(const std::string& archive_path);
  ArchiveFolderLock(const ArchiveFolderLock&) = delete;
  ArchiveFolderLock& operator=(const ArchiveFolderLock&) = delete;

 private:
  platform::UniqueFd lock_;
};

}  // namespace tolvex::report
