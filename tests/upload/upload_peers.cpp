/*
 * Runs real servers as child processes and writes the files that point the upload code at them.
 * Collector, Tinyproxy and Microsocks each own a PeerProcess, which runs under the timeout tool;
 * their constructors return once the port is known or accepts connections, and throw otherwise.
 * Certificates come first, because the collector's options carry their paths; PeersTest makes them
 * once per suite. UploadEnvironment holds its settings in memory, rewrites the whole file on each
 * change and sets process-wide environment variables, so two of them must not be alive together.
 */
#include "upload/upload_peers.h"

#include "host/log.h"
#include "host/settings_store.h"
#include "platform/paths.h"
#include "support/env_guard.h"
#include "support/log_file.h"
#include "support/registry_fixture.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace tolvex::test {

namespace {

// An exception, because the gtest ASSERT macros cannot be used in constructors or in functions
// that return a value, where most of these failures arise.
[[noreturn]] void Die(const QString& what) { throw std::runtime_error(what.toStdString()); }

void RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  // A tool that cannot start, runs past 60 seconds, crashes or returns a non-zero code ends the
  // setup here, with its error output in the message.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    Die(program + QLatin1String(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError()));
}

// Makes a key and a request, then has the CA sign the request. The folder must end with a slash,
// since names are appended directly: "/t/" and "server" give /t/server.key, .csr, .ext and .pem.
void MakeLeaf(const QString& folder, const QString& name, const QString& host, const QString& ca,
              const QString& ca_key) {
  const QString key = folder + name + QLatin1String(".key"), csr = folder + name + QLatin1String(".csr");
  const QString ext = folder + name + QLatin1String(".ext");
  RunTool(QStringLiteral("openssl"),
          {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=" + host});
  // The host name is given again as a subjectAltName, because TLS clients match the name against
  // that field; the signing step takes it from this file and not from the request.
  WriteFileBytes(ext, "subjectAltName=DNS:" + host.toLatin1() + "\nbasicConstraints=CA:FALSE\n");
  RunTool(QStringLiteral("openssl"), {"x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
                                      "-out", folder + name + QLatin1String(".pem"), "-days", "2", "-extfile", ext});
}

// Replaces the value of the entry with the key in place (the order stays), or adds one.
void SetOrAdd(std::vector<std::pair<QString, QString>>& entries, const QString& key, const QString& value) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
  if (it != entries.end())
    it->second = value;
  else
    entries.emplace_back(key, value);
}

}  // namespace

// The port is free again when this returns, so another process can take it before the caller's
// peer does. The proxies therefore ask for a new one on each attempt.
uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is still 0, which makes the kernel choose a free one; getsockname then reads
  // back which.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    Die(QStringLiteral("no free port"));
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Probes by really connecting, so the peer sees one short connection that carries no data. A
// timeout of 0 returns false without a try.
bool WaitForPort(uint16_t port, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    // A new socket for each try, since a socket whose connect failed cannot be portably reused.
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

// With the default deadline the command becomes "timeout -s KILL 300 program args".
PeerProcess::PeerProcess(const QString& program, const QStringList& args, int deadline_seconds) {
  // The deadline: the peer is killed by the timeout tool should the test never stop it.
  QStringList full{QStringLiteral("-s"), QStringLiteral("KILL"), QString::number(deadline_seconds), program};
  full += args;
  // Kept apart so that error output cannot mix with the lines a test parses from standard output.
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.start(QStringLiteral("timeout"), full);
  // This only proves that the timeout tool started. A missing program shows up later, as a peer
  // that has ended or never answers.
  if (!process_.waitForStarted(10000)) Die(QLatin1String("cannot start ") + program);
}

PeerProcess::~PeerProcess() {
  if (process_.state() == QProcess::NotRunning) return;
  // SIGTERM to the timeout tool by its PID: it passes the signal on to the peer and ends.
  process_.terminate();
  // A peer that ignores the polite stop costs at most two waits of 5 seconds here.
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

// The root comes first because both leaf certificates are signed with its key. The folder must end
// with a slash.
Certificates::Certificates(const QString& folder) {
  ca = folder + QLatin1String("ca.pem");
  const QString ca_key = folder + QLatin1String("ca.key");
  RunTool(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca,
                                      "-days", "2", "-subj", "/CN=Tolvex Test Root"});
  MakeLeaf(folder, QStringLiteral("server"), QStringLiteral("localhost"), ca, ca_key);
  // Signed by the same root but for another name, so a client that trusts the root can reject it
  // only for the host name.
  MakeLeaf(folder, QStringLiteral("other"), QStringLiteral("other.example"), ca, ca_key);
  server_cert = folder + QLatin1String("server.pem");
  server_key = folder + QLatin1String("server.key");
  other_host_cert = folder + QLatin1String("other.pem");
  other_host_key = folder + QLatin1String("other.key");
  untrusted_cert = folder + QLatin1String("untrusted.pem");
  untrusted_key = folder + QLatin1String("untrusted.key");
  // The reverse case: the name is right, but no root has signed it, so it fails on trust alone.
  RunTool(QStringLiteral("openssl"),
          {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", untrusted_key, "-out", untrusted_cert, "-days",
           "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"});
}

// The collector is started with port 0 and reports the port it got as its first output line, so no
// port has to be picked beforehand and no retry is needed.
Collector::Collector(const QString& out_folder, const CollectorOptions& options) : out_(out_folder) {
  QStringList args{QStringLiteral(TOLVEX_SOURCE_DIR "/tests/tools/collector.py"),
                   "--port",
                   "0",
                   "--cert",
                   options.cert,
                   "--key",
                   options.key,
                   "--out",
                   out_folder,
                   "--mode",
                   options.mode,
                   "--deadline",
                   "280"};
  if (options.tls13_only) args << QStringLiteral("--tls13-only");
  if (!options.store) args << QStringLiteral("--no-store");
  peer_ = std::make_unique<PeerProcess>(QStringLiteral("python3"), args);
  QProcess& p = peer_->process();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!p.canReadLine() && std::chrono::steady_clock::now() < end) p.waitForReadyRead(200);
  bool ok = false;
  // If no line came within 20 seconds, or it is not a number, ok stays false and the constructor
  // throws with the collector's error output.
  port_ = static_cast<uint16_t>(QString::fromLatin1(p.readLine()).trimmed().toUInt(&ok));
  if (!ok || port_ == 0)
    Die(QLatin1String("collector did not start: ") + QString::fromLocal8Bit(p.readAllStandardError()));
}

int Collector::Received() const {
  // Requests are numbered from 1 and the count stops at the first folder without its "done" file:
  // with 1 and 2 done and 3 still arriving, the result is 2.
  int n = 0;
  while (QFile::exists(RequestFolder(n + 1) + QLatin1String("done"))) ++n;
  return n;
}

QString Collector::RequestFolder(int n) const {
  return out_ + QLatin1Char('/') + QString::number(n) + QLatin1Char('/');
}

Tinyproxy::Tinyproxy(const QString& folder, const QString& user, const QString& password, uint16_t connect_port)
    : log_(folder + QLatin1String("tinyproxy.log")) {
  const QString config = folder + QLatin1String("tinyproxy.conf");
  for (int attempt = 0; attempt < 5; ++attempt) {
    // The port may have been taken since it was found, so each of the five attempts picks a new
    // one and rewrites the configuration with it.
    port_ = FreePort();
    WriteFileBytes(config, QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 120\nMaxClients 20\nBasicAuth %2 %3\n"
                                          "ConnectPort %4\nLogLevel Connect\nLogFile \"%5\"\n")
                               .arg(port_)
                               .arg(user, password)
                               .arg(connect_port)
                               .arg(log_)
                               .toUtf8());
    // The -d switch keeps tinyproxy in the foreground. As a daemon it would detach from the
    // timeout tool, and PeerProcess could no longer stop it.
    peer_ = std::make_unique<PeerProcess>(QStringLiteral("tinyproxy"), QStringList{"-d", "-c", config});
    if (WaitForPort(port_, 5000)) return;
    peer_.reset();
  }
  Die(QStringLiteral("tinyproxy did not start"));
}

// Counted from the log text, so it depends on the "LogLevel Connect" line in the configuration.
int Tinyproxy::Tunnels() const { return static_cast<int>(ReadFileBytes(log_).count("Request (file descriptor")); }

Microsocks::Microsocks(const QString& user, const QString& password) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreePort();
    peer_ = std::make_unique<PeerProcess>(
        QStringLiteral("microsocks"),
        QStringList{"-i", "127.0.0.1", "-p", QString::number(port_), "-u", user, "-P", password});
    if (WaitForPort(port_, 5000)) return;
    peer_.reset();
  }
  Die(QStringLiteral("microsocks did not start"));
}

UploadEnvironment::UploadEnvironment(const QString& folder, const QString& report_server, const QString& trusted_ca)
    : folder_(folder) {
  tolvex_ = {{"ReportServer", report_server},
             {"UploadKey", ScrambleForTest(QLatin1String(kTestUploadKey))},
             {"ScrambleAlphabet", TestAlphabet()},
             {"ScrambleTable", TestTable()},
             {"RelayPassword", QLatin1String(kTestRelayPassword)}};
  // Without a CA path the entry is left out altogether, not written as an empty value.
  if (!trusted_ca.isEmpty()) tolvex_.emplace_back(QStringLiteral("TrustedCAFile"), trusted_ca);
  ::setenv("NORVA_HKLM_FILE", (folder + "hklm.reg").toLocal8Bit().constData(), 1);
  ::setenv("NORVA_SETTINGS_FILE", (folder + "settings.ini").toLocal8Bit().constData(), 1);
  ::setenv("NORVA_LOG_FILE", log_path().toLocal8Bit().constData(), 1);
  // Both files are written before the logging switch is applied, because that call takes the
  // switch from the registry.
  WriteRegistry();
  WriteSettings();
  host::ApplyLoggingSwitchFromRegistry();
}

UploadEnvironment::~UploadEnvironment() {
  // Logging stops while the log path is still set, so no later entry can go to a different place.
  host::SetLoggingEnabled(false, false);
  ::unsetenv("NORVA_HKLM_FILE");
  ::unsetenv("NORVA_SETTINGS_FILE");
  ::unsetenv("NORVA_LOG_FILE");
}

void UploadEnvironment::SetTolvexSetting(const QString& name, const QString& value) {
  SetOrAdd(tolvex_, name, value);
  WriteRegistry();
}

void UploadEnvironment::SetStoreValue(const QString& section, const QString& ident, const QString& value) {
  // Section and ident are joined into one key, such as "[Settings]Port", so the same ident in two
  // sections stays two entries.
  SetOrAdd(store_, QLatin1Char('[') + section + QLatin1Char(']') + ident, value);
  WriteSettings();
}

void UploadEnvironment::WriteRegistry() const { WriteFileBytes(folder_ + "hklm.reg", LoggingOnRegistryText(tolvex_)); }

void UploadEnvironment::WriteSettings() const {
  QString text;
  for (const auto& [key, value] : store_) {
    // Splits the key at the first bracket: in "[Settings]Port" it is at 9, so the first 10
    // characters are the header and "Port" is the name. A section name must not contain "]". Each
    // value gets its own header line, so a section with two values appears twice in the file.
    const qsizetype close = key.indexOf(u']');
    text += key.left(close + 1) + '\n' + key.mid(close + 1) + '=' + value + '\n';
  }
  WriteFileBytes(folder_ + "settings.ini", text.toUtf8());
}

QStringList UploadEnvironment::Log() const { return ReadLogEntries(log_path()); }

void RecordingWorker::SetProgressMax(int32_t value) { maxima.push_back(value); }

void RecordingWorker::SetProgress(int32_t value) {
  progress.push_back(value);
  // The limit itself does not cancel: with cancel_after at 1000, progress of 1000 goes on and 1001
  // cancels. A negative limit turns this off, and once set the flag stays set.
  if (cancel_after >= 0 && value > cancel_after) cancelled_ = true;
}

void WriteArchive(const QString& path, qint64 size) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) Die(QLatin1String("cannot write ") + path);
  QByteArray block(1 << 20, '\0');
  // The i / 251 term shifts the sequence by one every 251 bytes, so it does not simply repeat
  // every 256: byte 251 is 114 where the product alone would give 113.
  for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  // The last block is cut to what is left: 100000 bytes take a single short write, and a size of 0
  // leaves an empty file.
  for (qint64 left = size; left > 0; left -= block.size())
    file.write(block.constData(), std::min<qint64>(left, block.size()));
}

void PeersTest::SetUpTestSuite() {
  // The folder must exist before the certificates, which are written into it.
  shared_ = new TempDir();
  certs_ = new Certificates(shared_->Path());
}

// The pointers are static and shared by every fixture derived from this one, so they are cleared
// for the next suite to fill again.
void PeersTest::TearDownTestSuite() {
  delete certs_;
  certs_ = nullptr;
  delete shared_;
  shared_ = nullptr;
}

CollectorOptions PeersTest::Options(const QString& mode) {
  CollectorOptions o;
  o.mode = mode;
  o.cert = certs_->server_cert;
  o.key = certs_->server_key;
  return o;
}

// Writes the archive anew under a fixed name in the test's own folder, so a second call in the
// same test replaces the first file.
report::TReportData PeersTest::Report(qint64 archive_size) const {
  report::TReportData r;
  r.FileName = dir.File(QStringLiteral("report.kvrep"));
  WriteArchive(r.FileName, archive_size);
  r.ExeName = platform::ExecutablePath();
  return r;
}

}  // namespace tolvex::test
