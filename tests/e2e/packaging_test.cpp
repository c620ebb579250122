// What a product's developer gets: the installed product folder with the catcher's CMake
// package and pkg-config file, and the Debian packages. A product built outside this
// project against each of them really crashes and its report reaches the collector.
#include "platform/version_section.h"
#include "support/collector_peer.h"
#include "support/log_file.h"
#include "support/pipeline_support.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <csignal>
#include <memory>

namespace tolvex::test {
namespace {

const QString kVersion = QStringLiteral(TOLVEX_VERSION);
const QString kOutsideSource = QStringLiteral(TOLVEX_SOURCE_DIR "/tests/fixtures/outside_product");
const QString kMultiarch = QStringLiteral(TOLVEX_MULTIARCH);

std::string Text(const CommandResult& result) { return result.output.toStdString(); }

// Every file and symbolic link below folder, as paths relative to it.
QSet<QString> FilesBelow(const QString& folder) {
  QSet<QString> files;
  QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  return files;
}

// The "Library soname" entry of a shared library's dynamic section.
QString Soname(const QString& library) {
  const CommandResult readelf = RunCommand({QStringLiteral("readelf"), QStringLiteral("-d"), library});
  const qsizetype at = readelf.output.indexOf("Library soname: [");
  if (at < 0) return {};
  const qsizetype start = at + 17;
  return QString::fromLatin1(readelf.output.mid(start, readelf.output.indexOf(']', start) - start));
}

class PackagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(dir_.Path() + "tmp");
    certificates_ = std::make_unique<Certificates>(dir_.Path());
    CollectorOptions options;
    options.cert = certificates_->loopback_cert;
    options.key = certificates_->loopback_key;
    collector_ = std::make_unique<Collector>(dir_.File("stored"), options);
    WriteRegistryFile(dir_.File("hklm.reg"), QStringLiteral("127.0.0.1:%1").arg(collector_->port()), certificates_->ca);
  }

  // Builds the outside product with its CMakeLists.txt (find_package(TolvexCatcher) from
  // prefix_path) and gives the executable's path.
  QString BuildWithCMake(const QString& prefix_path, const QString& name) {
    const QString build = dir_.Path() + name + "/";
    const CommandResult configure =
        RunCommand({QStringLiteral("cmake"), QStringLiteral("-S"), kOutsideSource, QStringLiteral("-B"), build,
                    QStringLiteral("-G"), QStringLiteral("Ninja"), "-DCMAKE_PREFIX_PATH=" + prefix_path},
                   120000);
    EXPECT_EQ(configure.exit_code, 0) << Text(configure);
    const CommandResult compile = RunCommand({QStringLiteral("cmake"), QStringLiteral("--build"), build}, 120000);
    EXPECT_EQ(compile.exit_code, 0) << Text(compile);
    return build + "outside_product";
  }

  // Builds the outside product with its Makefile (pkg-config tolvex-catcher, found by the
  // given environment) and gives the executable's path.
  QString BuildWithMake(const QStringList& pkg_config_env, const QString& name) {
    const QString build = dir_.Path() + name + "/";
    QDir().mkpath(build);
    const CommandResult make = RunCommand(
        {QStringLiteral("make"), QStringLiteral("-C"), build, QStringLiteral("-f"), kOutsideSource + "/Makefile"},
        120000, pkg_config_env);
    EXPECT_EQ(make.exit_code, 0) << Text(make);
    return build + "outside_product";
  }

  // Runs the crashing product and checks that its report is the collector's n-th request.
  void ExpectReport(const QString& product, int n, const QStringList& extra_env = {}) {
    SCOPED_TRACE(product.toStdString());
    Child child({product}, ProductRunEnvironment(dir_) + NoWindowSystem() + extra_env);
    const auto status = child.Wait(120000);
    ASSERT_TRUE(status) << "the crashed product was not ended";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << "Tolvex did not end the crashed product";
    WaitForResultEntries(dir_.File("trace.log"), n, 120000);
    ASSERT_EQ(collector_->Received(), n) << ReadLogEntries(dir_.File("trace.log")).join(u'\n').toStdString();
    const StoredReport report = ReadStoredReport(collector_->RequestFolder(n));
    EXPECT_EQ(report.fields.value(QStringLiteral("BinaryName")), product.toUtf8());
    EXPECT_EQ(report.fields.value(QStringLiteral("ExceptionCode")), QByteArray("11"));
    EXPECT_EQ(report.fields.value(QStringLiteral("BinaryVersion")), QByteArray("3.1.4.0"));
    const QString received = dir_.Path() + QStringLiteral("received-%1").arg(n);
    ASSERT_TRUE(
        UnzipEntry(report.archive, QString::fromLatin1(kMadeUpArchivePassword), QStringLiteral("Dump.dmp"), received));
    EXPECT_GT(QFileInfo(received + "/Dump.dmp").size(), 0);
  }

  TempDir dir_;
  std::unique_ptr<Certificates> certificates_;
  std::unique_ptr<Collector> collector_;
};

TEST_F(PackagingTest, InstalledProductFolderBuildsAndReportsAnOutsideProduct) {
  const QString prefix = dir_.Path() + "product/";
  const CommandResult install = RunCommand(
      {QStringLiteral("cmake"), QStringLiteral("--install"), QStringLiteral(TOLVEX_BINARY_DIR), "--prefix", prefix},
      120000);
  ASSERT_EQ(install.exit_code, 0) << Text(install);

  // The product folder and what a product's build needs; nothing of the tests.
  const QString library = QStringLiteral("libtolvexcatcher.so.") + kVersion;
  QSet<QString> expected{QStringLiteral("libtolvexcatcher.so"),
                         QStringLiteral("libtolvexcatcher.so.1"),
                         QStringLiteral("include/tolvex_catcher.h"),
                         QStringLiteral("lib/cmake/TolvexCatcher/TolvexCatcherConfig.cmake"),
                         QStringLiteral("lib/cmake/TolvexCatcher/TolvexCatcherConfigVersion.cmake"),
                         QStringLiteral("lib/cmake/TolvexCatcher/TolvexCatcherTargets.cmake"),
                         QStringLiteral("lib/cmake/TolvexCatcher/TolvexCatcherTargets-relwithdebinfo.cmake"),
                         QStringLiteral("lib/pkgconfig/tolvex-catcher.pc")};
  for (const QString& file : QStringLiteral(TOLVEX_SHIPPED_FILES).split(u',')) expected << file;
  for (const QString& language : QDir(QStringLiteral(TOLVEX_SOURCE_DIR "/Languages")).entryList({"*.lng"}))
    expected << "Languages/" + language;
  EXPECT_EQ(FilesBelow(prefix), expected);
  EXPECT_TRUE(expected.contains(QStringLiteral("Tolvex")));
  EXPECT_TRUE(expected.contains(library));
  EXPECT_EQ(Soname(prefix + library), QStringLiteral("libtolvexcatcher.so.1"));
  EXPECT_EQ(QFileInfo(prefix + "libtolvexcatcher.so.1").symLinkTarget(), prefix + library);

  // One version: the binaries' version sections, the CMake package and pkg-config.
  for (const QString& binary : {QStringLiteral("Tolvex"), library}) {
    const auto section = platform::ReadVersionSection((prefix + binary).toStdString());
    ASSERT_TRUE(section) << binary.toStdString();
    EXPECT_EQ(platform::VersionSectionValue(*section, "040904B0\\FileVersion"), kVersion.toStdString());
  }
  const QStringList pkg_config_env{"PKG_CONFIG_PATH=" + prefix + "lib/pkgconfig"};
  const CommandResult modversion =
      RunCommand({QStringLiteral("pkg-config"), QStringLiteral("--modversion"), QStringLiteral("tolvex-catcher")},
                 60000, pkg_config_env);
  EXPECT_EQ(modversion.output.trimmed(), kVersion.toUtf8());

  // The outside product built both ways against the installed folder, never the build tree,
  // and shipped in the product folder beside Tolvex.
  const QString with_cmake = BuildWithCMake(prefix, QStringLiteral("cmake-build"));
  EXPECT_TRUE(ReadFileBytes(dir_.File("cmake-build/CMakeCache.txt"))
                  .contains("TolvexCatcher_DIR:PATH=" + QString(prefix + "lib/cmake/TolvexCatcher").toUtf8()));
  const QString with_make = BuildWithMake(pkg_config_env, QStringLiteral("make-build"));
  int n = 0;
  for (const QString& built : {with_cmake, with_make}) {
    const CommandResult dynamic = RunCommand({QStringLiteral("readelf"), QStringLiteral("-d"), built});
    EXPECT_TRUE(dynamic.output.contains("Shared library: [libtolvexcatcher.so.1]")) << Text(dynamic);
    EXPECT_TRUE(dynamic.output.contains("path: [$ORIGIN]")) << Text(dynamic);
    EXPECT_FALSE(dynamic.output.contains(TOLVEX_BINARY_DIR)) << Text(dynamic);
    const QString shipped = prefix + QStringLiteral("outside_product_%1").arg(++n);
    ASSERT_TRUE(QFile::copy(built, shipped));
    ExpectReport(shipped, n);
  }
}

// Whether this machine has a package that satisfies one relation of a Depends field,
// e.g. "libc6 (>= 2.34)".
bool InstalledSatisfies(const QString& relation) {
  static const QRegularExpression form(QStringLiteral("^\\s*([^\\s(]+)\\s*(?:\\((\\S+)\\s+([^)]+)\\))?\\s*$"));
  const QRegularExpressionMatch match = form.match(relation);
  if (!match.hasMatch()) return false;
  const CommandResult installed = RunCommand({QStringLiteral("dpkg-query"), QStringLiteral("-W"),
                                              QStringLiteral("-f=${Status}|${Version}"), match.captured(1)});
  const QList<QByteArray> status = installed.output.split('|');
  if (installed.exit_code != 0 || status.size() != 2 || !status[0].endsWith(" installed")) return false;
  if (match.captured(2).isEmpty()) return true;
  return RunCommand({QStringLiteral("dpkg"), QStringLiteral("--compare-versions"), QString::fromLatin1(status[1]),
                     match.captured(2), match.captured(3)})
             .exit_code == 0;
}

TEST_F(PackagingTest, DebianPackagesInstallIntoACleanRootAndReportALinkedProduct) {
  const QString debs = dir_.Path() + "debs/";
  const CommandResult cpack =
      RunCommand({QStringLiteral("cpack"), QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), debs,
                  QStringLiteral("--config"), QStringLiteral(TOLVEX_BINARY_DIR "/CPackConfig.cmake")},
                 600000);
  ASSERT_EQ(cpack.exit_code, 0) << Text(cpack);
  const QString runtime = debs + "tolvex_" + kVersion + "_amd64.deb";
  const QString dev = debs + "libtolvexcatcher-dev_" + kVersion + "_amd64.deb";
  ASSERT_TRUE(QFileInfo::exists(runtime) && QFileInfo::exists(dev)) << Text(cpack);

  // The runtime's dependencies come from dpkg-shlibdeps and hold on this machine; the
  // development package needs exactly this runtime.
  const auto field = [](const QString& deb, const QString& name) {
    return QString::fromUtf8(
        RunCommand({QStringLiteral("dpkg-deb"), QStringLiteral("-f"), deb, name}).output.trimmed());
  };
  const QString depends = field(runtime, QStringLiteral("Depends"));
  for (const char* library : {"libc6 (>=", "libqt6core6 (>=", "libcurl4 (>=", "libzip4 (>="})
    EXPECT_TRUE(depends.contains(QLatin1String(library))) << library << " in " << depends.toStdString();
  for (const QString& relation : depends.split(u',')) {
    bool any = false;
    for (const QString& alternative : relation.split(u'|')) any = any || InstalledSatisfies(alternative);
    EXPECT_TRUE(any) << relation.toStdString();
  }
  EXPECT_EQ(field(dev, QStringLiteral("Depends")), "tolvex (= " + kVersion + ")");
  EXPECT_EQ(field(runtime, QStringLiteral("Version")), kVersion);

  const CommandResult lintian =
      RunCommand({QStringLiteral("lintian"), QStringLiteral("--no-cfg"), runtime, dev}, 600000);
  EXPECT_FALSE(lintian.output.contains("\nE: ") || lintian.output.startsWith("E: ")) << Text(lintian);

  // A clean root of its own: the runtime first (its libraries come from this machine),
  // then the development package, whose dependency dpkg checks in the root.
  const QString root = dir_.Path() + "root";
  QDir().mkpath(root + "/var/lib/dpkg/info");
  QDir().mkpath(root + "/var/lib/dpkg/updates");
  QDir().mkpath(root + "/var/log");
  WriteFileBytes(root + "/var/lib/dpkg/status", "");
  const CommandResult install_runtime = RunCommand(
      {QStringLiteral("dpkg"), "--root=" + root, QStringLiteral("--force-depends"), QStringLiteral("-i"), runtime},
      120000);
  ASSERT_EQ(install_runtime.exit_code, 0) << Text(install_runtime);
  const CommandResult install_dev =
      RunCommand({QStringLiteral("dpkg"), "--root=" + root, QStringLiteral("-i"), dev}, 120000);
  ASSERT_EQ(install_dev.exit_code, 0) << Text(install_dev);
  const QString usr_lib = root + "/usr/lib/" + kMultiarch + "/";
  EXPECT_EQ(Soname(usr_lib + "libtolvexcatcher.so.1"), QStringLiteral("libtolvexcatcher.so.1"));
  EXPECT_TRUE(QFileInfo(root + "/usr/include/tolvex_catcher.h").isFile());

  // A product built against the installed development package (CMake package, and
  // pkg-config as a cross build sees a root) lives in a folder of its own, with a link
  // to the installed Tolvex beside it; the catcher comes from the root's library folder.
  const QString folder = dir_.Path() + "outside-product/";
  QDir().mkpath(folder);
  ASSERT_TRUE(QFile::link(root + "/usr/lib/tolvex/Tolvex", folder + "Tolvex"));
  const QString with_cmake = BuildWithCMake(root + "/usr", QStringLiteral("cmake-build"));
  const QString with_make = BuildWithMake(
      {"PKG_CONFIG_SYSROOT_DIR=" + root, "PKG_CONFIG_LIBDIR=" + usr_lib + "pkgconfig"}, QStringLiteral("make-build"));
  int n = 0;
  for (const QString& built : {with_cmake, with_make}) {
    const QString shipped = folder + QStringLiteral("outside_product_%1").arg(++n);
    ASSERT_TRUE(QFile::copy(built, shipped));
    ExpectReport(shipped, n, {"LD_LIBRARY_PATH=" + usr_lib});
  }
}

}  // namespace
}  // namespace tolvex::test
