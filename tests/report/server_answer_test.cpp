// The server's answer as the trace line shows it: any bytes made into UTF-8 text, and
// only a status from 200 to 299 taken as delivered.
#include "report/server_answer.h"

#include "platform/error.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvex::report {
namespace {

TEST(ServerAnswerText, BadBytesBecomeOneReplacementEachAndAMarkInFrontGoes) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    std::string body;
    std::string shown;
  } cases[] = {
      {"ok \u00e4\u4e2d\U0001F600", "ok \u00e4\u4e2d\U0001F600"},
      {"a\x80z", "a" + r + "z"},
      {"a\xE2\x82", "a" + r + r},                         // cut short at the end
      {"a\xE0\x80\xAFz", "a" + r + r + r + "z"},          // overlong
      {"a\xED\xA0\x80z", "a" + r + r + r + "z"},          // a surrogate
      {"a\xF4\x90\x80\x80z", "a" + r + r + r + r + "z"},  // beyond U+10FFFF
      {"\xEF\xBB\xBFx\xEF\xBB\xBF", "x\xEF\xBB\xBF"},     // only the mark in front goes
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerAnswerText(200, c.body), c.shown) << c.body;
}

TEST(ServerAnswerText, OnlyStatus200To299IsDelivered) {
  EXPECT_EQ(ServerAnswerText(299, "x"), "x");
  for (const long status : {199L, 300L, 404L, 0L}) {
    try {
      (void)ServerAnswerText(status, "x");
      ADD_FAILURE() << status;
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), "The server answered with status " + std::to_string(status));
      EXPECT_STREQ(error.ClassName(), "EHttpProtocolError");
    }
  }
}

}  // namespace
}  // namespace tolvex::report
