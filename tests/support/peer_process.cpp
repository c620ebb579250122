/*
 * Finds a loopback port, waits until something answers on it, and runs a peer under the timeout
 * tool. A test would pick the port, start the peer with it and then wait for the port, since a
 * started process need not be listening yet.
 */
#include "support/peer_process.h"

#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tolvex::test {

// The address leaves the port at 0, so bind lets the system choose one and getsockname reads it
// back. Nothing holds the port after the close, so another process can take it before the peer
// does.
uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("no free port");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

bool WaitForPort(uint16_t port, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    // Each try uses a fresh socket, as one whose connect failed is not reliably usable again.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    if (up) return true;
    QThread::msleep(50);
  }
  return false;
}

PeerProcess::PeerProcess(const QString& program, const QStringList& args, int deadline_seconds) {
  // The deadline: the peer is killed by the timeout tool should the test never stop it.
  QStringList full{QStringLiteral("-s"), QStringLiteral("KILL"), QString::number(deadline_seconds), program};
  // The command becomes, with the default deadline, "timeout -s KILL 300 program args...".
  full += args;
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.start(QStringLiteral("timeout"), full);
  // This sees only the timeout tool start; a program that the tool cannot run shows up as an early
  // exit, not as an exception.
  if (!process_.waitForStarted(10000)) throw std::runtime_error("cannot start " + program.toStdString());
}

PeerProcess::~PeerProcess() {
  if (process_.state() == QProcess::NotRunning) return;
  // SIGTERM to the timeout tool by its PID: it passes the signal on to the peer and ends.
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

}  // namespace tolvex::test
