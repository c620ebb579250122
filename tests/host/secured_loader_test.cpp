/*
 * Tests LoadLibrarySecured, which tries a restricted search first and falls back to the usual load
 * when the search flags are rejected. Real libraries show what the restricted search finds, and
 * replaced load functions force the failures. The search mode and the hooks outlive a single call,
 * so the fixture resets them around each test. Results are judged by the returned handle, the call
 * counts and the log entries.
 */
#include "host/log.h"

#include "support/env_guard.h"
#include "support/registry_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace tolvex::host;
using tolvex::platform::ModuleLoadResult;

namespace {

// Logging on, into a fresh file, for the life of the fixture.
class SecuredLoader : public ::testing::Test {
 protected:
  // The members are built before SetUp runs, so the registry prepared by logging_ is in place when
  // the switch is read.
  void SetUp() override {
    ApplyLoggingSwitchFromRegistry();
    ResetSecuredSearchModeForTest();
  }
  void TearDown() override {
    SetLoggingEnabled(false, false);
    SetSecuredLoaderHooksForTest({});
    ResetSecuredSearchModeForTest();
  }
  QStringList Entries() const { return logging_.Entries(); }

  // Must stay above logging_, which is built from its path and has to be destroyed before the
  // folder goes.
  tolvex::test::TempDir dir_;
  tolvex::test::LoggingOnMachine logging_{dir_.Path()};
};

// Global because the hooks are plain functions without state of their own; a test that uses them
// sets both to zero first.
int g_restricted_calls = 0;
int g_usual_calls = 0;

ModuleLoadResult Reject(const std::string&) {
  ++g_restricted_calls;
  return {nullptr, kSearchFlagsRejected, std::string()};
}
ModuleLoadResult NotFound(const std::string&) {
  ++g_restricted_calls;
  return {nullptr, ENOENT, std::string()};
}
ModuleLoadResult UsualFails(const std::string&) {
  ++g_usual_calls;
  return {nullptr, ENOENT, std::string()};
}

TEST_F(SecuredLoader, LoadsSystemLibraryByBareName) {
  const auto handle = LoadLibrarySecured("libz.so.1");
  EXPECT_NE(handle, nullptr);
  const QStringList e = Entries();
  // Two entries mean that a successful restricted load leaves no warning and no trace of the usual
  // load.
  ASSERT_EQ(e.size(), 2);
  EXPECT_EQ(e[0], QStringLiteral("-> LoadLibrarySecured()"));
  EXPECT_EQ(e[1], QStringLiteral("<- LoadLibrarySecured('libz.so.1')=%1").arg(reinterpret_cast<qint64>(handle)));
}

TEST_F(SecuredLoader, BareNameIsNotSearchedInTheCurrentOrLibraryPath) {
  // logging.so lies next to this test; a bare name must not find it there.
  tolvex::test::EnvGuard path("LD_LIBRARY_PATH", QStringLiteral(TOLVEX_PRODUCT_DIR).toStdString());
  EXPECT_EQ(LoadLibrarySecured("logging.so"), nullptr);
  const QStringList e = Entries();
  EXPECT_TRUE(e.contains(QStringLiteral("LoadLibraryEx warning:; LastError = 2(No such file or directory)")))
      << e.join(u'|').toStdString();
  EXPECT_EQ(e.last(), QStringLiteral("<- LoadLibrarySecured('logging.so')=0"));
  EXPECT_TRUE(SecuredSearchModeForTest());  // a code other than the rejected-flags code keeps the mode
}

// The first call is rejected, logs one warning, turns the mode off and goes on to the usual load.
// The second goes straight there, which gives one restricted call against two usual ones.
TEST_F(SecuredLoader, RejectedFlagsSwitchToTheUsualLoadOnce) {
  g_restricted_calls = g_usual_calls = 0;
  SetSecuredLoaderHooksForTest({&Reject, &UsualFails});
  EXPECT_EQ(LoadLibrarySecured("a.so"), nullptr);
  EXPECT_EQ(LoadLibrarySecured("b.so"), nullptr);
  EXPECT_EQ(g_restricted_calls, 1);  // once, never again
  EXPECT_EQ(g_usual_calls, 2);
  EXPECT_FALSE(SecuredSearchModeForTest());
  const QStringList e = Entries();
  EXPECT_EQ(e.count(QStringLiteral("LoadLibraryEx warning:; LastError = 22(Invalid argument)")), 1);
  EXPECT_EQ(e.count(QStringLiteral("-> UsualLoad(); Warning:")), 2);
  EXPECT_EQ(e.count(QStringLiteral("LoadLibrary failed; LastError = 2(No such file or directory)")), 2);
}

// A library that is not found is no reason to widen the search: both calls use the restricted
// load, and the usual load is never tried.
TEST_F(SecuredLoader, OtherFailuresKeepTheModeOn) {
  g_restricted_calls = g_usual_calls = 0;
  SetSecuredLoaderHooksForTest({&NotFound, &UsualFails});
  EXPECT_EQ(LoadLibrarySecured("a.so"), nullptr);
  EXPECT_EQ(LoadLibrarySecured("a.so"), nullptr);
  EXPECT_EQ(g_restricted_calls, 2);
  EXPECT_EQ(g_usual_calls, 0);
  EXPECT_TRUE(SecuredSearchModeForTest());
}

}  // namespace
