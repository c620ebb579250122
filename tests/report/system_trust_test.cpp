// The uploader's system roots against the HTTPS collector: a private folder stands in for
// the system's hashed roots folder and bundle (the machine's own store is never touched).
#include "report/system_trust.h"

#include "report/upload.h"
#include "support/run_command.h"
#include "support/upload_peers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tolvex::report {
namespace {

class SystemTrust : public test::PeersTest {
 protected:
  void TearDown() override { SetSystemTrustPlacesForTest(std::nullopt); }

  // A folder holding the root's file, with its lookup link when asked for.
  QString RootsFolder(const QString& name, const QString& root, bool link) const {
    const QString folder = dir.File(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + QStringLiteral("/root.pem");
    EXPECT_TRUE(QFile::copy(root, copy));
    if (link) {
      const test::CommandResult hash = test::RunCommand({"openssl", "x509", "-hash", "-noout", "-in", root});
      EXPECT_EQ(hash.exit_code, 0);
      EXPECT_TRUE(QFile::link(QStringLiteral("root.pem"),
                              folder + '/' + QString::fromLatin1(hash.output.trimmed()) + QStringLiteral(".0")));
    }
    return folder;
  }
};

TEST_F(SystemTrust, TheHashedFolderOrElseTheBundleDecidesWhomTheUploadTrusts) {
  const QString test_root = RootsFolder(QStringLiteral("test-root"), certs_->ca, true);
  const QString other_root = RootsFolder(QStringLiteral("other-root"), certs_->untrusted_cert, true);
  const QString unlinked = RootsFolder(QStringLiteral("unlinked"), certs_->ca, false);
  EXPECT_TRUE(HasLookupLinks(test_root.toStdString()));
  EXPECT_FALSE(HasLookupLinks(unlinked.toStdString()));
  EXPECT_FALSE(HasLookupLinks(dir.File(QStringLiteral("missing")).toStdString()));

  test::Collector collector(dir.File(QStringLiteral("out")), Options());
  const struct {
    const char* name;
    QString folder;
    QString bundle;
    QString trusted_ca_file;
    bool sent;
  } cases[] = {
      // The root only in the hashed folder verifies; the folder is used although the
      // bundle does not hold it.
      {"root in the folder", test_root, certs_->untrusted_cert, QString(), true},
      {"another root in the folder", other_root, certs_->ca, QString(), false},
      // A folder without lookup links falls back to the bundle.
      {"bundle without links", unlinked, certs_->ca, QString(), true},
      {"other bundle without links", unlinked, certs_->untrusted_cert, QString(), false},
      // TrustedCAFile still adds its roots to the system's.
      {"setting adds the root", other_root, certs_->untrusted_cert, certs_->ca, true},
  };
  int sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir run;
    test::UploadEnvironment env(run.Path(), QStringLiteral("localhost:%1").arg(collector.port()), c.trusted_ca_file);
    SetSystemTrustPlacesForTest(TTrustPlaces{c.folder.toStdString(), c.bundle.toStdString()});
    EXPECT_EQ(SendReport(Report(), nullptr, nullptr), c.sent) << env.Log().join('\n').toStdString();
    if (c.sent) ++sent;
    EXPECT_EQ(collector.Received(), sent);
  }
}

}  // namespace
}  // namespace tolvex::report
