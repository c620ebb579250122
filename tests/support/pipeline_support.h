// Helpers of the pipeline tests: child processes whose raw wait status the test checks,
// the registry file with made-up settings, and the archive and dump readers.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <optional>
#include <utility>
#include <vector>

namespace tolvex::test {

class TempDir;

// A process the test starts by fork and exec, so its pid is the program's own and Wait
// gives the raw wait status (signal checks); killed by its own pid when the object goes.
class Child {
 public:
  // extra_env entries are "NAME=value" added to (or replacing in) this process's environment.
  explicit Child(const QStringList& argv, const QStringList& extra_env = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t Pid() const { return pid_; }
  // The raw wait status, or nothing when the process has not ended within the time.
  std::optional<int> Wait(int timeout_ms);
  bool Running();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// The made-up values the tests configure; never real ones.
inline constexpr char kMadeUpUploadKey[] = "made-up-upload-key-for-tests-0001";  // 33 characters
inline constexpr char kMadeUpArchivePassword[] = "made-up-pw12";                 // 12 characters

// The places a product run by a whole-program test uses, all inside dir: its temporary
// folder ("tmp/"), its state folder ("state/", where pending reports go), the all-users folder, both registry files,
// the trace log and the product's settings file, as "NAME=value" entries for Child.
QStringList ProductRunEnvironment(const TempDir& dir);
// Entries that leave a started program without any window system.
QStringList NoWindowSystem();

// Writes a HKEY_LOCAL_MACHINE registry file: logging on, and the Tolvex settings
// (server, scrambled made-up key and password, made-up tables, extra trusted CA file),
// then the extra Tolvex settings given as name and value.
void WriteRegistryFile(const QString& path, const QString& report_server, const QString& ca_file,
                       const std::vector<std::pair<QString, QString>>& extra = {});

// Extracts one entry of the archive with the password into folder; true on success.
bool UnzipEntry(const QString& archive, const QString& password, const QString& entry, const QString& folder);

// Breakpad's readers and lldb as installed by the project's scripts.
QString StackwalkTool(const QString& name);
bool HaveLldb();

}  // namespace tolvex::test
