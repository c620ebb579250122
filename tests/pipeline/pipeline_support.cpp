#include "pipeline/pipeline_support.h"

#include "support/registry_fixture.h"
#include "support/temp_dir.h"
#include "support/test_scrambler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace tolvex::test {

namespace {

std::vector<std::string> MergedEnvironment(const QStringList& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const QString& x : extra) replaced = replaced || x.toStdString().substr(0, x.indexOf(u'=')) == name;
    if (!replaced) env.push_back(entry);
  }
  for (const QString& x : extra) env.push_back(x.toStdString());
  return env;
}

}  // namespace

Child::Child(const QStringList& argv, const QStringList& extra_env) {
  std::vector<std::string> args;
  for (const QString& a : argv) args.push_back(a.toStdString());
  const std::vector<std::string> env = MergedEnvironment(extra_env);
  std::vector<char*> argp, envp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

Child::~Child() {
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> Child::Wait(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!reaped_) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      return status;
    }
    if (r < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    QThread::msleep(10);
  }
  return std::nullopt;
}

bool Child::Running() { return !reaped_ && waitpid(pid_, nullptr, WNOHANG) == 0; }

CommandResult RunCommand(const QStringList& argv, int timeout_ms, const QStringList& extra_env) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& x : extra_env) env.insert(x.section(u'=', 0, 0), x.section(u'=', 1));
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(argv.first(), argv.mid(1));
  CommandResult result;
  if (!process.waitForStarted(10000)) return result;
  if (!process.waitForFinished(timeout_ms)) {
    process.kill();
    process.waitForFinished(5000);
    result.output = process.readAll();
    return result;
  }
  result.output = process.readAll();
  result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

void WriteRegistryFile(const QString& path, const QString& report_server, const QString& ca_file) {
  TolvexSettings settings{
      {QStringLiteral("ReportServer"), report_server},
      {QStringLiteral("UploadKey"), ScrambleForTest(QString::fromLatin1(kMadeUpUploadKey))},
      {QStringLiteral("ArchivePassword"), ScrambleForTest(QString::fromLatin1(kMadeUpArchivePassword))},
      {QStringLiteral("ScrambleAlphabet"), TestAlphabet()},
      {QStringLiteral("ScrambleTable"), TestTable()}};
  if (!ca_file.isEmpty()) settings.emplace_back(QStringLiteral("TrustedCAFile"), ca_file);
  WriteFileBytes(path, LoggingOnRegistryText(settings));
}

Certificate MakeCertificate(const QString& folder) {
  Certificate c{folder + QStringLiteral("collector.pem"), folder + QStringLiteral("collector.key")};
  const CommandResult r =
      RunCommand({QStringLiteral("openssl"), QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                  QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                  QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                  QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), c.key,
                  QStringLiteral("-out"), c.cert});
  if (r.exit_code != 0) throw std::runtime_error("openssl req failed: " + r.output.toStdString());
  return c;
}

Collector::Collector(const QString& folder, const Certificate& certificate) : out_(folder + QStringLiteral("stored/")) {
  QDir().mkpath(out_);
  const QString port_file = folder + QStringLiteral("collector.port");
  const std::string script = TOLVEX_SOURCE_DIR "/tests/tools/collector.py";
  const std::vector<std::string> args = {"python3",    script,
                                         "--port",     "0",
                                         "--cert",     certificate.cert.toStdString(),
                                         "--key",      certificate.key.toStdString(),
                                         "--out",      out_.toStdString(),
                                         "--deadline", "240"};
  pid_ = fork();
  if (pid_ == 0) {
    const int out = open(port_file.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(out, 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp("python3", argv.data());
    _exit(127);
  }
  // The collector prints its port as the first line.
  QByteArray line;
  for (int i = 0; i < 1000 && !line.endsWith('\n'); ++i) {
    QThread::msleep(10);
    line = ReadFileBytes(port_file);
  }
  port_ = static_cast<quint16>(line.trimmed().toUInt());
  if (port_ == 0) throw std::runtime_error("the collector did not report its port: " + line.toStdString());
}

Collector::~Collector() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) QThread::msleep(10);
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
}

QStringList Collector::Requests() const {
  QStringList folders;
  for (const QString& name : QDir(out_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    folders << out_ + name + u'/';
  return folders;
}

bool UnzipEntry(const QString& archive, const QString& password, const QString& entry, const QString& folder) {
  return RunCommand({QStringLiteral("unzip"), QStringLiteral("-o"), QStringLiteral("-P"), password, archive, entry,
                     QStringLiteral("-d"), folder})
             .exit_code == 0;
}

QString StackwalkTool(const QString& name) {
  return QStringLiteral(TOLVEX_SOURCE_DIR "/build/tools/node_modules/minidump/bin/linux-x64/") + name;
}

bool HaveLldb() {
  return QFile::exists(QStringLiteral("/usr/bin/lldb-14")) || QFile::exists(QStringLiteral("/usr/bin/lldb"));
}

}  // namespace tolvex::test
