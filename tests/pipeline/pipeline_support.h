// Helpers of the pipeline tests: child processes bounded in time, the registry file
// with made-up settings, the HTTPS collector, and the archive and dump readers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <optional>

namespace tolvex::test {

// A process the test starts; killed by its own pid when the object goes.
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

struct CommandResult {
  int exit_code = -1;  // -1 when it did not end in time
  QByteArray output;   // stdout and stderr together
};
CommandResult RunCommand(const QStringList& argv, int timeout_ms = 60000, const QStringList& extra_env = {});

// The made-up values the tests configure; never real ones.
inline constexpr char kMadeUpUploadKey[] = "made-up-upload-key-for-tests-0001";  // 33 characters
inline constexpr char kMadeUpArchivePassword[] = "made-up-pw12";                 // 12 characters

// Writes a HKEY_LOCAL_MACHINE registry file: logging on, and the Tolvex settings
// (server, scrambled made-up key and password, made-up tables, extra trusted CA file).
void WriteRegistryFile(const QString& path, const QString& report_server, const QString& ca_file);

// A self-signed certificate for 127.0.0.1 made with the openssl tool.
struct Certificate {
  QString cert;
  QString key;
};
Certificate MakeCertificate(const QString& folder);

// The project's HTTPS collector on loopback, stopped by its pid.
class Collector {
 public:
  Collector(const QString& folder, const Certificate& certificate);
  ~Collector();
  quint16 Port() const { return port_; }
  // The folders of the requests stored so far, oldest first.
  QStringList Requests() const;
  QString OutFolder() const { return out_; }

 private:
  QString out_;
  quint16 port_ = 0;
  pid_t pid_ = -1;
};

// Extracts one entry of the archive with the password into folder; true on success.
bool UnzipEntry(const QString& archive, const QString& password, const QString& entry, const QString& folder);

// Breakpad's readers and lldb as installed by the project's scripts.
QString StackwalkTool(const QString& name);
bool HaveLldb();

}  // namespace tolvex::test
