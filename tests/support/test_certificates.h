// Certificates for the tests' HTTPS peers, made with the openssl tool: a test root and
// server certificates it signs, plus one self-signed certificate nobody trusts.
#pragma once

#include <QString>

namespace tolvex::test {

struct Certificates {
  // Writes all keys and certificates into folder (ending in "/"); throws when openssl fails.
  explicit Certificates(const QString& folder);
  QString ca;           // the test root (given to Tolvex as TrustedCAFile)
  QString server_cert;  // for "localhost", signed by the test root
  QString server_key;
  QString loopback_cert;  // for the address 127.0.0.1, signed by the test root
  QString loopback_key;
  QString other_host_cert;  // for "other.example", signed by the test root
  QString other_host_key;
  QString untrusted_cert;  // for "localhost", self-signed
  QString untrusted_key;
};

}  // namespace tolvex::test
