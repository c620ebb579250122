// Long-running peers of a test (servers, proxies): started on loopback, bounded by a
// deadline, stopped by their own PID.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tolvex::test {

// A loopback port nobody listens on at the moment of the call (bound, then released).
uint16_t FreePort();
// True once something accepts connections on the loopback port, false after timeout_ms.
bool WaitForPort(uint16_t port, int timeout_ms);

// A process of a test: started bounded by a deadline, stopped by its own PID.
class PeerProcess {
 public:
  PeerProcess(const QString& program, const QStringList& args, int deadline_seconds = 300);
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  QProcess& process() { return process_; }
  bool Running() const { return process_.state() == QProcess::Running; }

 private:
  QProcess process_;
};

}  // namespace tolvex::test
