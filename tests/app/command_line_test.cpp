// Reading the command line: parameter look-up by name and the number readers.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tolvex::app {
namespace {

// One row of the look-up table; `what` is printed on failure to tell which row broke.
struct ParamCase {
  const char* what;
  std::vector<std::string> arguments;
  const char* name;
  std::string expected;
};

TEST(GetParamValue, FindsTheFirstMatchingArgument) {
  // Some literals are split in two because a hex escape takes in every hex digit that follows: in
  // "\xA4ction" the c would become part of the escape. Before "me" no split is needed, as m is not
  // a hex digit.
  const ParamCase cases[] = {
      {"name in any letter case", {"ACTION=SendReportGUI"}, "action", "SendReportGUI"},
      {"blanks around the name are trimmed", {" action =sendreport"}, "action", "sendreport"},
      {"controls around the name are trimmed", {"\tprocessid\x01=7"}, "ProcessID", "7"},
      {"the value is not trimmed", {"action = sendreport"}, "action", " sendreport"},
      {"split at the first = only", {"FileName=/tmp/x=y.kvrep"}, "filename", "/tmp/x=y.kvrep"},
      {"an argument without = never matches", {"processid", "other=1"}, "processid", ""},
      {"a later argument supplies the value", {"processid", "processid=12"}, "processid", "12"},
      {"the first of two wins", {"threadid=1", "ThreadID=2"}, "threadid", "1"},
      {"empty value", {"exename="}, "exename", ""},
      {"the value's bytes are kept, UTF-8 or not", {"FileName=/tmp/\xFF\xC3.kvrep"}, "filename", "/tmp/\xFF\xC3.kvrep"},
      {"absent", {"a=1", "b=2"}, "c", ""},
      {"an empty name before =", {"=x"}, "", "x"},
      {"non-ASCII letters are not case-folded",
       {"\xC3\xA4"
        "ction=1"},
       "\xC3\x84"
       "ction",
       ""},
      {"non-ASCII names match themselves", {"n\xC3\xA4me=\xE2\x82\xAC"}, "N\xC3\xA4ME", "\xE2\x82\xAC"},
  };
  for (const ParamCase& c : cases) EXPECT_EQ(GetParamValue(c.arguments, c.name), c.expected) << c.what;
}

// The stored arguments are shared state that each SetCommandLineArguments call replaces, so the
// order of the calls and checks matters here.
TEST(GetParamValue, ReadsTheProgramArgumentsButNeverItsOwnPath) {
  const char* argv[] = {"/opt/product/action=bad", "Action=sendreport", "", "ProcessID=5", nullptr};
  // The count of 4 includes the program path. The empty entry at index 2 hides "ProcessID=5"
  // behind it, although the count covers it.
  SetCommandLineArguments(4, argv);
  EXPECT_EQ(GetParamValue("action"), "sendreport");
  // Counting stops at the first empty argument.
  EXPECT_EQ(GetParamValue("processid"), std::string());
  // A count of 0 drops the arguments stored above, so the action found a moment ago is now empty.
  SetCommandLineArguments(0, argv);
  EXPECT_EQ(GetParamValue("action"), std::string());
}

// Bad or out-of-range text gives 0 and is not clamped. Hex is read as a 32-bit pattern, so
// $FFFFFFFF is -1 while the same number in decimal, 4294967295, gives 0; $100000000 needs 33 bits
// and gives 0 as well. Leading blanks are accepted, trailing ones are not.
TEST(ReadInt32Param, ReadsSignedDecimalAndHexOrGivesZero) {
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"1234", 1234},
      {"-1", -1},
      {"+7", 7},
      {"  42", 42},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"2147483648", 0},
      {"4294967295", 0},
      {"$FF", 255},
      {"0x10", 16},
      {"$FFFFFFFF", -1},
      {"$100000000", 0},
      {"42 ", 0},
      {"4x2", 0},
      {"", 0},
      {"-", 0},
      {"$", 0},
      {"0x", 0},
      {"\xD9\xA3", 0},  // a non-ASCII digit
  };
  for (const auto& c : cases) EXPECT_EQ(ReadInt32Param(c.text), c.expected) << c.text;
}

TEST(ReadInt64Param, KeepsWideValuesForCodesAndAddresses) {
  // The access-violation code arrives in unsigned decimal; its low 32 bits are the code.
  EXPECT_EQ(static_cast<uint32_t>(ReadInt64Param("3221225477")), 0xC0000005u);
  EXPECT_EQ(static_cast<uint32_t>(ReadInt64Param("4294967307")), 11u);  // 2^32 + 11
  // This value needs 47 bits, so it would be out of range for the 32-bit reader.
  EXPECT_EQ(ReadInt64Param("140737488289792"), 140737488289792LL);
  EXPECT_EQ(ReadInt64Param("9223372036854775807"), std::numeric_limits<int64_t>::max());
  // One above the largest signed 64-bit value, so it gives 0, whereas the hex form below fills all
  // 64 bits and reads as -1.
  EXPECT_EQ(ReadInt64Param("9223372036854775808"), 0);
  EXPECT_EQ(ReadInt64Param("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(ReadInt64Param("11 "), 0);
}

// The two-byte UTF-8 letters must come back byte for byte while the ASCII letters beside them
// change. This agrees with the look-up rows above, where names differing only in the case of a
// non-ASCII letter do not match.
TEST(AsciiCase, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(AsciiUpper("sendReport\xC3\xA4\xC3\x9F"), "SENDREPORT\xC3\xA4\xC3\x9F");
  EXPECT_EQ(AsciiLower("SendReportGUI\xC3\x84"), "sendreportgui\xC3\x84");
}

}  // namespace
}  // namespace tolvex::app
