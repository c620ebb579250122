// The settings-store facade over the stand-in framework module (a copy of the product's
// qxframework.so beside this test): values, trace lines, masking and string ownership.
#include "host/settings_store.h"

#include "platform/paths.h"
#include "support/log_file.h"
#include "support/temp_dir.h"
#include "support/upload_peers.h"

#include <gtest/gtest.h>

namespace tolvex::host {
namespace {

using test::UploadEnvironment;

using CountFn = int32_t (*)();

int32_t ModuleCounter(const char* name) {
  // The facade's module is already loaded; this only finds it again.
  const auto loaded = platform::LoadModule(platform::ExecutableFolder() + kFrameworkModuleName);
  auto fn = reinterpret_cast<CountFn>(platform::ModuleSymbol(loaded.handle, name));
  return fn ? fn() : -1;
}

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFrameworkModuleForTest({});
    ResetSettingsStoreForTest();
  }
  test::TempDir dir;
  UploadEnvironment env{dir.Path(), QString(), QString()};
};

TEST_F(SettingsStore, ReadSettingsKeepsOnlyValuesFramedByBars) {
  const struct {
    const char* stored;  // nullptr: not in the store
    const char* expected;
  } cases[] = {
      {"|", "|"},    {"|ID_PROXY||h|3128|||0|0|", "|ID_PROXY||h|3128|||0|0|"},
      {"|open", ""}, {"open|", ""},
      {"plain", ""}, {"", ""},
      {nullptr, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(missing)");
    const QString ident = QStringLiteral("Case%1").arg(++n);
    if (c.stored) env.SetConnection(ident, QString::fromUtf8(c.stored));
    EXPECT_EQ(ReadSettings(ident), QString::fromUtf8(c.expected));
  }
  // Every module string was copied and handed back exactly once.
  EXPECT_EQ(ModuleCounter("qxTestLiveStrings"), 0);
  EXPECT_EQ(ModuleCounter("qxTestBadFrees"), 0);
}

TEST_F(SettingsStore, TraceLinesMaskTheProxyPasswordButTheValueIsWhole) {
  const QString setting = QStringLiteral("|ID_PROXY|ID_AUTHENTICATION|h|3128|alice|made-up-pw|0|0|");
  const QString masked = QStringLiteral("|ID_PROXY|ID_AUTHENTICATION|h|3128|alice|***|0|0|");
  env.SetConnection(QStringLiteral("Connection"), setting);
  env.SetStoreValue(QStringLiteral("CustomerCare"), QStringLiteral("CustomProductName"), QStringLiteral("Brand"));

  EXPECT_EQ(ReadSettings(QStringLiteral("Connection")), setting);
  EXPECT_EQ(stReadString(QStringLiteral("Settings"), QStringLiteral("Connection")), setting);
  EXPECT_EQ(stReadString(QStringLiteral("CustomerCare"), QStringLiteral("CustomProductName")), QStringLiteral("Brand"));

  const QStringList log = env.Log();
  const QStringList expected = {
      "-> ReadSettings()",
      "-> stReadSection('Settings','Connection')",
      "<- stReadSection()= '" + masked + "'",
      "<- ReadSettings('Connection')= '" + masked + "'",
      "-> stReadString()",
      "<- stReadString('Settings','Connection') = '" + masked + "'",
      "-> stReadString()",
      "<- stReadString('CustomerCare','CustomProductName') = 'Brand'",
  };
  qsizetype at = 0;
  for (const QString& line : expected) {
    at = test::FindEntry(log, line, at);
    ASSERT_GE(at, 0) << line.toStdString() << "\nlog:\n" << log.join('\n').toStdString();
  }
  for (const QString& entry : log) EXPECT_FALSE(entry.contains(QLatin1String("made-up-pw"))) << entry.toStdString();
}

TEST(MaskConnectionSetting, Table) {
  const struct {
    const char* value;
    const char* shown;
  } cases[] = {
      {"|ID_PROXY||h|1|u|pw|0|0|", "|ID_PROXY||h|1|u|***|0|0|"},
      {"|ID_PROXY||h|1|u||0|0|", "|ID_PROXY||h|1|u||0|0|"},  // no password, nothing to hide
      {"|ID_PROXY||h|1|u|pw-to-the-end", "|ID_PROXY||h|1|u|***"},
      {"|ID_PROXY||h|1|u", "|ID_PROXY||h|1|u"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskConnectionSetting(QString::fromUtf8(c.value)), QString::fromUtf8(c.shown));
}

TEST_F(SettingsStore, ProductIdAndFrameworkCallsReachTheModule) {
  env.SetStoreValue(QStringLiteral("Product"), QStringLiteral("ProductID"), QStringLiteral("KV-TEST-7"));
  EXPECT_EQ(GetProductID(true, 0), QStringLiteral("KV-TEST-7"));
  AllowDirectCalls();
  SetPortable(true);
  EXPECT_EQ(ModuleCounter("qxTestDirectCalls"), 1);
  EXPECT_EQ(ModuleCounter("qxTestPortable"), 1);
  const QStringList log = env.Log();
  EXPECT_GE(test::FindEntry(log, QStringLiteral("-> GetProductID(True, 0)")), 0);
  EXPECT_GE(test::FindEntry(log, QStringLiteral("<- GetProductID()= 'KV-TEST-7'")), 0);
  EXPECT_EQ(ModuleCounter("qxTestLiveStrings"), 0);
}

TEST_F(SettingsStore, WithoutTheModuleReadsAreEmptyAndStillTraced) {
  SetFrameworkModuleForTest(dir.File(QStringLiteral("missing/qxframework.so")));
  ResetSettingsStoreForTest();
  env.SetConnection(QStringLiteral("Connection"), QStringLiteral("|ID_PROXY||h|1|||0|0|"));
  EXPECT_EQ(ReadSettings(QStringLiteral("Connection")), QString());
  AllowDirectCalls();
  SetPortable(true);
  // The product code falls back to the executable's name and the arguments.
  const QString derived = GetProductID(false, 3);
  EXPECT_TRUE(derived.startsWith(QString::fromStdString(platform::FileNamePart(platform::ExecutablePath())).toUpper()))
      << derived.toStdString();
  const QStringList log = env.Log();
  EXPECT_GE(test::FindEntry(log, QStringLiteral("-> ReadSettings()")), 0);
  EXPECT_GE(test::FindEntry(log, QStringLiteral("<- ReadSettings('Connection')= ''")), 0);
}

TEST(LoadProductModule, LooksBesideTheExecutableThenAtTheNameItself) {
  EXPECT_NE(LoadProductModule(QLatin1String(kFrameworkModuleName)), nullptr);
  EXPECT_EQ(LoadProductModule(QStringLiteral("no-such-module.so")), nullptr);
  EXPECT_EQ(LoadProductModule(QStringLiteral("/nonexistent/qxframework.so")), nullptr);
}

}  // namespace
}  // namespace tolvex::host
