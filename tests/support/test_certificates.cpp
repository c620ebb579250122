/*
 * Builds a small set of certificates by running the openssl tool: first a root, then three leaves
 * it signs, then one that signs itself. The root's files must exist before MakeLeaf uses them. The
 * struct keeps only paths, so it is of use only as long as the folder exists.
 */
#include "support/test_certificates.h"

#include "support/run_command.h"
#include "support/temp_dir.h"

#include <QStringList>

#include <stdexcept>

namespace tolvex::test {

namespace {

void Openssl(const QStringList& args) {
  const CommandResult r = RunCommand(QStringList{QStringLiteral("openssl")} + args);
  if (r.exit_code != 0) throw std::runtime_error("openssl failed: " + r.output.toStdString());
}

// A key and a certificate for subject_alt_name ("DNS:name" or "IP:address") signed by the root.
void MakeLeaf(const QString& folder, const QString& name, const QString& common_name, const QString& subject_alt_name,
              const QString& ca, const QString& ca_key) {
  const QString key = folder + name + QLatin1String(".key"), csr = folder + name + QLatin1String(".csr");
  const QString ext = folder + name + QLatin1String(".ext");
  Openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=" + common_name});
  // openssl x509 -req does not take extensions over from the request by default, so the
  // alternative name, which TLS clients match against the host, comes from this file.
  WriteFileBytes(ext, "subjectAltName=" + subject_alt_name.toLatin1() + "\nbasicConstraints=CA:FALSE\n");
  // -CAcreateserial makes the serial number file when there is none yet, as for the first leaf.
  Openssl({"x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out",
           folder + name + QLatin1String(".pem"), "-days", "2", "-extfile", ext});
}

}  // namespace

Certificates::Certificates(const QString& folder) {
  ca = folder + QLatin1String("ca.pem");
  const QString ca_key = folder + QLatin1String("ca.key");
  Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca, "-days", "2", "-subj",
           "/CN=Tolvex Test Root"});
  MakeLeaf(folder, QStringLiteral("server"), QStringLiteral("localhost"), QStringLiteral("DNS:localhost"), ca, ca_key);
  MakeLeaf(folder, QStringLiteral("loopback"), QStringLiteral("127.0.0.1"), QStringLiteral("IP:127.0.0.1"), ca, ca_key);
  MakeLeaf(folder, QStringLiteral("other"), QStringLiteral("other.example"), QStringLiteral("DNS:other.example"), ca,
           ca_key);
  // These paths repeat the names given to MakeLeaf above: "server" made server.key, server.csr,
  // server.ext and server.pem.
  server_cert = folder + QLatin1String("server.pem");
  server_key = folder + QLatin1String("server.key");
  loopback_cert = folder + QLatin1String("loopback.pem");
  loopback_key = folder + QLatin1String("loopback.key");
  other_host_cert = folder + QLatin1String("other.pem");
  other_host_key = folder + QLatin1String("other.key");
  untrusted_cert = folder + QLatin1String("untrusted.pem");
  untrusted_key = folder + QLatin1String("untrusted.key");
  // Carries the same host name as the server certificate, so a client that trusts only the root
  // turns it down for its issuer and not for its name.
  Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", untrusted_key, "-out", untrusted_cert, "-days",
           "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"});
}

}  // namespace tolvex::test
