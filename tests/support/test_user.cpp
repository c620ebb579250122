/*
 * Creates a system account with useradd, runs code under it and deletes it with userdel. The
 * constructor settles ok_, and the rest depends on it: uid_ and gid_ stay 0, which is root, until
 * an account is made, so Ok() must be checked before Run or CommandPrefix. Run forks and switches
 * to the account in the child, while CommandPrefix leaves the switch to setpriv.
 */
#include "support/test_user.h"

#include "support/run_command.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace tolvex::test {

namespace {

std::atomic<int> g_counter{0};

}  // namespace

TestUser::TestUser() {
  if (::geteuid() != 0) {
    error_ = QStringLiteral("making a user needs root");
    return;
  }
  // The first user of process 1234 is tvx1234x0: the pid keeps parallel test processes apart, the
  // counter the users within one.
  name_ = QStringLiteral("tvx%1x%2").arg(::getpid()).arg(g_counter++);
  // useradd waits for the password files' lock itself; tests running side by side may
  // still collide, so a few attempts.
  for (int attempt = 0; attempt < 5 && !ok_; ++attempt) {
    const CommandResult made =
        RunCommand({QStringLiteral("useradd"), QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                    QStringLiteral("--home-dir"), QStringLiteral("/nonexistent"), QStringLiteral("--shell"),
                    QStringLiteral("/usr/sbin/nologin"), QStringLiteral("--user-group"), name_},
                   60000);
    const passwd* entry = ::getpwnam(name_.toLocal8Bit().constData());
    if (made.exit_code == 0 && entry) {
      // The entry lies in static storage that a later getpwnam may overwrite, so the ids are
      // copied at once.
      uid_ = entry->pw_uid;
      gid_ = entry->pw_gid;
      ok_ = true;
    } else {
      error_ = QString::fromLocal8Bit(made.output);
      std::this_thread::sleep_for(std::chrono::milliseconds(200 * (attempt + 1)));
    }
  }
}

TestUser::~TestUser() {
  if (!ok_) return;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (RunCommand({QStringLiteral("userdel"), name_}, 60000).exit_code == 0) break;
    // When userdel fails but the account is gone, there is nothing left to retry.
    if (!::getpwnam(name_.toLocal8Bit().constData())) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200 * (attempt + 1)));
  }
}

int TestUser::Run(const std::function<int()>& fn, int timeout_ms) const {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The uid goes last: without root, setgroups and setgid would be refused. _exit skips the exit
    // handlers and buffered output inherited from the parent; 125 marks a failed switch.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0) ::_exit(125);
    ::_exit(fn());
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // An exit status carries only eight bits, so fn has to return 0 to 255; 256 would arrive as 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QStringList TestUser::CommandPrefix() const {
  return {QStringLiteral("/usr/bin/setpriv"), QStringLiteral("--reuid=%1").arg(uid_),
          QStringLiteral("--regid=%1").arg(gid_), QStringLiteral("--clear-groups"), QStringLiteral("--inh-caps=-all")};
}

}  // namespace tolvex::test
