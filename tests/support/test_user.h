// A real unprivileged user made for one test with useradd and removed with userdel when
// the object goes, so "another user" in a test is a real account with its own uid.
// Making a user needs root: Ok() is false (and the test skips) otherwise.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <functional>

namespace tolvex::test {

class TestUser {
 public:
  TestUser();
  ~TestUser();
  TestUser(const TestUser&) = delete;
  TestUser& operator=(const TestUser&) = delete;

  bool Ok() const { return ok_; }
  // Why the user could not be made.
  const QString& Error() const { return error_; }
  const QString& Name() const { return name_; }
  uid_t Uid() const { return uid_; }
  gid_t Gid() const { return gid_; }

  // Runs fn in a forked child that has become this user (its own group only, no
  // capabilities); the child's exit code, or -1 when it did not end within timeout_ms
  // (it is then killed) or was ended by a signal.
  int Run(const std::function<int()>& fn, int timeout_ms = 60000) const;
  // The start of a command line that runs a program as this user (setpriv).
  QStringList CommandPrefix() const;

 private:
  bool ok_ = false;
  QString error_;
  QString name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace tolvex::test
