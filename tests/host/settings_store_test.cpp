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

// Returns -1 when the module has no such symbol, so a check for 0 or 1 cannot pass because a
// counter is absent.
int32_t ModuleCounter(const char* name) {
  // The facade's module is already loaded; this only finds it again.
  const auto loaded = platform::LoadModule(platform::ExecutableFolder() + kFrameworkModuleName);
  auto fn = reinterpret_cast<CountFn>(platform::ModuleSymbol(loaded.handle, name));
  return fn ? fn() : -1;
}

class SettingsStore : public ::testing::Test {
 protected:
  // One test points the facade at a module that does not exist. Clearing that choice before each
  // test keeps it from leaking into the next.
  void SetUp() override {
    SetFrameworkModuleForTest({});
    ResetSettingsStoreForTest();
  }
  // Declared before env, which is built from its path, so the folder exists first and is removed
  // last.
  test::TempDir dir;
  UploadEnvironment env{dir.Path(), QString(), QString()};
};

// A value counts only if its first and its last character are bars; a lone "|" is both at once and
// passes. Any other value reads as empty, the same as one that is not stored.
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
    // Each case gets its own name, so the missing case cannot find a value stored by an earlier
    // one.
    const std::string ident = "Case" + std::to_string(++n);
    if (c.stored) env.SetConnection(QString::fromStdString(ident), QString::fromUtf8(c.stored));
    EXPECT_EQ(ReadSettings(ident), c.expected);
  }
  // Every module string was copied and handed back exactly once.
  EXPECT_EQ(ModuleCounter("qxTestLiveStrings"), 0);
  EXPECT_EQ(ModuleCounter("qxTestBadFrees"), 0);
}

// The caller needs the real password to connect, so masking may touch only the trace. The password
// is the field between the sixth and the seventh bar. Both read functions must mask it, while a
// plain value such as "Brand" is logged unchanged.
TEST_F(SettingsStore, TraceLinesMaskTheProxyPasswordButTheValueIsWhole) {
  const std::string setting = "|ID_PROXY|ID_AUTHENTICATION|h|3128|alice|made-up-pw|0|0|";
  const QString masked = QStringLiteral("|ID_PROXY|ID_AUTHENTICATION|h|3128|alice|***|0|0|");
  env.SetConnection(QStringLiteral("Connection"), QString::fromStdString(setting));
  env.SetStoreValue(QStringLiteral("CustomerCare"), QStringLiteral("CustomProductName"), QStringLiteral("Brand"));

  EXPECT_EQ(ReadSettings("Connection"), setting);
  EXPECT_EQ(stReadString("Settings", "Connection"), setting);
  EXPECT_EQ(stReadString("CustomerCare", "CustomProductName"), "Brand");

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
  // Each search starts from the previous hit, so the lines must come in this order, though other
  // entries may lie between them.
  qsizetype at = 0;
  for (const QString& line : expected) {
    at = test::FindEntry(log, line, at);
    ASSERT_GE(at, 0) << line.toStdString() << "\nlog:\n" << log.join('\n').toStdString();
  }
  // Looks through the whole log, so an entry not listed above cannot give the password away
  // either.
  for (const QString& entry : log) EXPECT_FALSE(entry.contains(QLatin1String("made-up-pw"))) << entry.toStdString();
}

TEST_F(SettingsStore, NamesAndValuesCrossTheModuleWhole) {
  // Two-, three- and four-byte characters; the last one is a surrogate pair in the module.
  const std::string value = "Br\u00e4nde \u4e2d \U0001F600";
  // The section and the name hold non-ASCII characters as well, so a wrong conversion on the way
  // in would miss the stored value, and one on the way out would change it.
  env.SetStoreValue(QStringLiteral("Kundenb\u00fcro"), QStringLiteral("N\u00e4me"), QString::fromStdString(value));
  EXPECT_EQ(stReadString("Kundenb\u00fcro", "N\u00e4me"), value);
  const QString line = QString::fromStdString("<- stReadString('Kundenb\u00fcro','N\u00e4me') = '" + value + "'");
  EXPECT_GE(test::FindEntry(env.Log(), line), 0) << env.Log().join('\n').toStdString();
  EXPECT_EQ(ModuleCounter("qxTestLiveStrings"), 0);
}

// Counting bars finds the password: with only five, as in "|ID_PROXY||h|1|u", there is no such
// field and the text stays as it is. A password without a closing bar is hidden up to the end of
// the text. An empty one stays empty instead of turning into stars.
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
  for (const auto& c : cases) EXPECT_EQ(MaskConnectionSetting(c.value), c.shown);
}

// The values 1 come from the module's own counters, which shows that both calls arrived there and
// did not stop in the facade.
TEST_F(SettingsStore, ProductIdAndFrameworkCallsReachTheModule) {
  env.SetStoreValue(QStringLiteral("Product"), QStringLiteral("ProductID"), QStringLiteral("KV-TEST-7"));
  EXPECT_EQ(GetProductID(true, 0), "KV-TEST-7");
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
  SetFrameworkModuleForTest(dir.File(QStringLiteral("missing/qxframework.so")).toStdString());
  ResetSettingsStoreForTest();
  // The store does hold a properly framed value, so the empty result below comes from the missing
  // module and not from a missing setting.
  env.SetConnection(QStringLiteral("Connection"), QStringLiteral("|ID_PROXY||h|1|||0|0|"));
  EXPECT_EQ(ReadSettings("Connection"), "");
  // Neither call returns anything to check; the point is that both come back without a module to
  // call.
  AllowDirectCalls();
  SetPortable(true);
  // The product code falls back to the executable's name and the arguments.
  const std::string derived = GetProductID(false, 3);
  // Only the start is compared, the executable's file name in upper case, because the rest is
  // derived from the arguments.
  EXPECT_TRUE(derived.starts_with(
      QString::fromStdString(platform::FileNamePart(platform::ExecutablePath())).toUpper().toStdString()))
      << derived;
  const QStringList log = env.Log();
  EXPECT_GE(test::FindEntry(log, QStringLiteral("-> ReadSettings()")), 0);
  EXPECT_GE(test::FindEntry(log, QStringLiteral("<- ReadSettings('Connection')= ''")), 0);
}

// The last case names a file that does exist beside this test, but under a folder that does not.
// The null result shows that a full path is not cut down to its file name and tried again beside
// the executable.
TEST(LoadProductModule, LooksBesideTheExecutableThenAtTheNameItself) {
  EXPECT_NE(LoadProductModule(kFrameworkModuleName), nullptr);
  EXPECT_EQ(LoadProductModule("no-such-module.so"), nullptr);
  EXPECT_EQ(LoadProductModule("/nonexistent/qxframework.so"), nullptr);
}

}  // namespace
}  // namespace tolvex::host
