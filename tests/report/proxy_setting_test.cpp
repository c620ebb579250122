// The proxy setting decoder and its field splitter, on tables of settings.
#include "report/proxy_setting.h"

#include <gtest/gtest.h>

namespace tolvex::report {
namespace {

struct DecodeCase {
  const char* setting;
  bool use_proxy;
  bool authentication;
  const char* server;
  uint16_t port;
  const char* user;
  const char* password;
  int32_t type;
  int32_t kind;
};

TEST(DecodeProxySetting, Table) {
  const DecodeCase cases[] = {
      // Empty, blank and bar-only settings give the empty record (port 0, not 8080).
      {"", false, false, "", 0, "", "", 0, 0},
      {"|||  \t |", false, false, "", 0, "", "", 0, 0},
      {"|ID_PROXY||proxyhost|3128|||0|0|", true, false, "proxyhost", 3128, "", "", 0, 0},
      {"|ID_PROXY||proxyhost||||1|0|", true, false, "proxyhost", 8080, "", "", 1, 0},
      {"|ID_PROXY|ID_AUTHENTICATION|h|1080|alice|s3cret|1|1|", true, true, "h", 1080, "alice", "s3cret", 1, 1},
      // The switches are found anywhere, not by position.
      {"|||h|1|ID_PROXY|pw|0|0|", true, false, "h", 1, "ID_PROXY", "pw", 0, 0},
      {"|x|y|h|1|u|ID_AUTHENTICATION|0|0|", false, true, "h", 1, "u", "ID_AUTHENTICATION", 0, 0},
      // Port: low 16 bits, 8080 for text or a value beyond 32 bits; type/kind stored as read, 0 for text.
      {"|ID_PROXY||h|70000|||0|0|", true, false, "h", 70000 & 0xFFFF, "", "", 0, 0},
      {"|ID_PROXY||h|abc|||x|y|", true, false, "h", 8080, "", "", 0, 0},
      {"|ID_PROXY||h|99999999999|||7|-3|", true, false, "h", 8080, "", "", 7, -3},
      // Numbers as the settings have always been read: blanks (Unicode ones too) around
      // them and a "+" in front are fine, two signs are not.
      {"|ID_PROXY||h| +3128\u00a0|||\t+1 |-0|", true, false, "h", 3128, "", "", 1, 0},
      {"|ID_PROXY||h|+-5|||++1|--1|", true, false, "h", 8080, "", "", 0, 0},
      // Fields are cut at the bars only, whatever the text between them.
      {"|ID_PROXY|ID_AUTHENTICATION|h\u00f6st|1|J\u00f6rg|p\u00e4ss\xff|0|0|", true, true, "h\u00f6st", 1, "J\u00f6rg",
       "p\u00e4ss\xff", 0, 0},
      // A last field without its closing bar is never returned.
      {"|ID_PROXY||h|3128|u|p|1|1", true, false, "h", 3128, "u", "p", 1, 0},
      {"|ID_PROXY||h|3128", true, false, "h", 8080, "", "", 0, 0},
      // No bar in front: the fields slide by one and the switch is not found.
      {"ID_PROXY|a|h|3128|u|p|0|0|", false, false, "3128", 8080, "p", "0", 0, 0},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.setting);
    const TProxy p = DecodeProxySetting(c.setting);
    EXPECT_EQ(p.UseProxy, c.use_proxy);
    EXPECT_EQ(p.Authentication, c.authentication);
    EXPECT_EQ(p.ServerName, c.server);
    EXPECT_EQ(p.Port, c.port);
    EXPECT_EQ(p.UserName, c.user);
    EXPECT_EQ(p.Password, c.password);
    EXPECT_EQ(p.ProxyType, c.type);
    EXPECT_EQ(p.ProxyCustomKind, c.kind);
  }
}

TEST(ExtractNextField, WalksTheFieldsAndKeepsTheReturnedOneInFront) {
  struct Step {
    const char* field;
    const char* remaining;
  };
  const struct {
    const char* start;
    std::vector<Step> steps;
  } cases[] = {
      {"|a|b|", {{"a", "a|b|"}, {"b", "b|"}, {"", ""}, {"", ""}}},
      {"", {{"", ""}}},
      {"no bar", {{"", "no bar"}, {"", "no bar"}}},
      {"x|y", {{"", "y"}, {"", "y"}}},
      {"||", {{"", "|"}, {"", ""}}},
      {"|last", {{"", "last"}, {"", "last"}}},
  };
  for (const auto& c : cases) {
    std::string remaining = c.start;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(std::string(c.start) + " -> " + s.field);
      EXPECT_EQ(ExtractNextField(remaining), s.field);
      EXPECT_EQ(remaining, s.remaining);
    }
  }
}

}  // namespace
}  // namespace tolvex::report
