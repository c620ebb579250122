/*
 * Runs the proxies the upload tests go through and prepares the files and variables Tolvex reads.
 * Each proxy constructor returns only once its port answers, and throws otherwise.
 * UploadEnvironment keeps the registry and store values in two lists; a change updates the list
 * and rewrites the whole file from it. The environment variables naming those files belong to the
 * whole process, so only one UploadEnvironment should be alive at a time. PeersTest shares one set
 * of certificates per suite and gives each test its own folder.
 */
#include "support/upload_peers.h"

#include "host/log.h"
#include "host/settings_store.h"
#include "platform/paths.h"
#include "support/env_guard.h"
#include "support/log_file.h"
#include "support/registry_fixture.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace tolvex::test {

namespace {

[[noreturn]] void Die(const QString& what) { throw std::runtime_error(what.toStdString()); }

// Replaces the value of the entry with the key in place (the order stays), or adds one.
void SetOrAdd(std::vector<std::pair<QString, QString>>& entries, const QString& key, const QString& value) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
  if (it != entries.end())
    it->second = value;
  else
    entries.emplace_back(key, value);
}

}  // namespace

Tinyproxy::Tinyproxy(const QString& folder, const QString& user, const QString& password, uint16_t connect_port)
    : log_(folder + QLatin1String("tinyproxy.log")) {
  const QString config = folder + QLatin1String("tinyproxy.conf");
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Each attempt asks for a port anew, so one that another process took in the meantime costs an
    // attempt and not the test.
    port_ = FreePort();
    WriteFileBytes(config, QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 120\nMaxClients 20\nBasicAuth %2 %3\n"
                                          "ConnectPort %4\nLogLevel Connect\nLogFile \"%5\"\n")
                               .arg(port_)
                               .arg(user, password)
                               .arg(connect_port)
                               .arg(log_)
                               .toUtf8());
    // -d keeps tinyproxy in the foreground; as a daemon it would leave the process that
    // PeerProcess started.
    peer_ = std::make_unique<PeerProcess>(QStringLiteral("tinyproxy"), QStringList{"-d", "-c", config});
    if (WaitForPort(port_, 5000)) return;
    peer_.reset();
  }
  Die(QStringLiteral("tinyproxy did not start"));
}

// Counts matching log lines, so it relies on LogLevel Connect in the configuration above.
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
  // The upload key is stored scrambled with the alphabet and table that stand beside it; change
  // them together, or the key no longer descrambles to kTestUploadKey.
  tolvex_ = {{"ReportServer", report_server},
             {"UploadKey", ScrambleForTest(QLatin1String(kTestUploadKey))},
             {"ScrambleAlphabet", TestAlphabet()},
             {"ScrambleTable", TestTable()},
             {"RelayPassword", QLatin1String(kTestRelayPassword)}};
  if (!trusted_ca.isEmpty()) tolvex_.emplace_back(QStringLiteral("TrustedCAFile"), trusted_ca);
  ::setenv("NORVA_HKLM_FILE", (folder + "hklm.reg").toLocal8Bit().constData(), 1);
  ::setenv("NORVA_SETTINGS_FILE", (folder + "settings.ini").toLocal8Bit().constData(), 1);
  ::setenv("NORVA_LOG_FILE", log_path().toLocal8Bit().constData(), 1);
  WriteRegistry();
  WriteSettings();
  // Comes after the variables and the registry file, because the logging switch is taken from
  // there.
  host::ApplyLoggingSwitchFromRegistry();
}

UploadEnvironment::~UploadEnvironment() {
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
  SetOrAdd(store_, QLatin1Char('[') + section + QLatin1Char(']') + ident, value);
  WriteSettings();
}

void UploadEnvironment::WriteRegistry() const { WriteFileBytes(folder_ + "hklm.reg", LoggingOnRegistryText(tolvex_)); }

void UploadEnvironment::WriteSettings() const {
  QString text;
  for (const auto& [key, value] : store_) {
    // The first ']' ends the section: "[Settings]Name" has it at 9 and splits into the lines
    // "[Settings]" and "Name=value". The header is written again for every value, even within one
    // section.
    const qsizetype close = key.indexOf(u']');
    text += key.left(close + 1) + '\n' + key.mid(close + 1) + '=' + value + '\n';
  }
  WriteFileBytes(folder_ + "settings.ini", text.toUtf8());
}

QStringList UploadEnvironment::Log() const { return ReadLogEntries(log_path()); }

void RecordingWorker::SetProgressMax(int32_t value) { maxima.push_back(value); }

void RecordingWorker::SetProgress(int32_t value) {
  progress.push_back(value);
  // With cancel_after at 500, progress 500 goes on and 501 cancels; a negative value never
  // cancels. Once set, the flag stays set.
  if (cancel_after >= 0 && value > cancel_after) cancelled_ = true;
}

void WriteArchive(const QString& path, qint64 size) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) Die(QLatin1String("cannot write ") + path);
  QByteArray block(1 << 20, '\0');
  // Adding i / 251 keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is 1.
  for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  // A size of 2,500,000 takes two full blocks and a last one of 402,848 bytes; 0 leaves an empty
  // file.
  for (qint64 left = size; left > 0; left -= block.size())
    file.write(block.constData(), std::min<qint64>(left, block.size()));
}

void PeersTest::SetUpTestSuite() {
  shared_ = new TempDir();
  certs_ = new Certificates(shared_->Path());
}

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

report::TReportData PeersTest::Report(qint64 archive_size) const {
  report::TReportData r;
  // The name is fixed, so a second call in the same test replaces the first archive; the file goes
  // with the fixture's folder.
  r.FileName = dir.File(QStringLiteral("report.kvrep")).toStdString();
  WriteArchive(QString::fromStdString(r.FileName), archive_size);
  r.ExeName = platform::ExecutablePath();
  return r;
}

}  // namespace tolvex::test
