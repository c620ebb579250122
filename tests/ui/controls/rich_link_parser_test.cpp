/*
 * Checks the parser that turns link and colour tags into plain content plus a list of ranges, and
 * the fixed-size table that looks links up by character. Most parser checks are rows of an input
 * with the content and records it must give, compared by ExpectRecords. No window or layout is
 * needed, as positions are character indexes and the table gets made-up entries.
 */
#include "ui/controls/rich_link_parser.h"
#include "ui/controls/rich_link_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvex::controls {
namespace {

struct Expected {
  const char* name;
  int pos;
  // The visible text serves twice: its length must equal lenLink, and the content at posLink must
  // read the same.
  const char* text;
  int type;
  bool bold;
};

void ExpectRecords(const TParsedLinkText& parsed, const std::vector<Expected>& expected, const char* what) {
  // A wrong count leaves only this helper, so the caller goes on with its next case. It also
  // protects the index into records below.
  ASSERT_EQ(parsed.records.size(), expected.size()) << what;
  size_t i = 0;
  for (const auto& e : expected) {
    const TLinkParserInfo& r = parsed.records[i++];
    EXPECT_EQ(r.NameHyperlink, QString::fromUtf8(e.name)) << what;
    EXPECT_EQ(r.posLink, e.pos) << what;
    EXPECT_EQ(r.lenLink, static_cast<int>(QString::fromUtf8(e.text).size())) << what;
    EXPECT_EQ(parsed.content.mid(r.posLink, r.lenLink), QString::fromUtf8(e.text)) << what;
    EXPECT_EQ(r.sType, e.type) << what;
    EXPECT_EQ(r.sBold, e.bold) << what;
  }
}

// Positions count in the content without tags: "Contact our " has 12 characters, so the first link
// starts at 12. For nested tags the outer record comes first: the link k and the run 5/b both
// start at 2 and cover the same 9 characters.
TEST(RichLinkParser, TagsBecomeRangesOfThePlainContent) {
  const struct {
    const char* what;
    const char* value;
    const char* content;
    std::vector<Expected> records;
  } cases[] = {
      {"one link",
       "Contact our [url=cc]customer support[/url] today.",
       "Contact our customer support today.",
       {{"cc", 12, "customer support", kLinkTag, false}}},
      {"every kind of break counts as one character",
       "a\r\nb\rc\nd[eol][url=x]link[/url]",
       "a\nb\nc\nd\nlink",
       {{"x", 8, "link", kLinkTag, false}}},
      {"coloured run",
       "Status: [clr=255/b/u]failed[/clr].",
       "Status: failed.",
       {{"255/b/u", 8, "failed", kColouredRunTag, false}}},
      {"tags in order of appearance",
       "[clr=1]A[/clr] and [url=u]B[/url] and [clr=2]C[/clr]",
       "A and B and C",
       {{"1", 0, "A", kColouredRunTag, false}, {"u", 6, "B", kLinkTag, false}, {"2", 12, "C", kColouredRunTag, false}}},
      {"a bold run inside a link: the link covers only its visible text",
       "x [url=k][clr=5/b]bold link[/clr][/url] y",
       "x bold link y",
       {{"k", 2, "bold link", kLinkTag, true}, {"5/b", 2, "bold link", kColouredRunTag, false}}},
      {"HTML anchors become links",
       "see <a href=\"https://example.test/a\">here</a>.",
       "see here.",
       {{"https://example.test/a", 4, "here", kLinkTag, false}}},
      {"an incomplete tag stays as written, later ones still parse",
       "[url=x]no end, [clr=2]red[/clr]",
       "[url=x]no end, red",
       {{"2", 15, "red", kColouredRunTag, false}}},
      {"a tag name not followed by = is text", "[url]plain[/url]", "[url]plain[/url]", {}},
      {"a tag that only removing another one would form stays text",
       "[clr=1][url[/clr]=k]y[/url]",
       "[url=k]y[/url]",
       {{"1", 0, "[url", kColouredRunTag, false}}},
      {"line breaks in a name read as breaks", "[url=a[eol]b]x[/url]", "x", {{"a\nb", 0, "x", kLinkTag, false}}},
      {"empty", "", "", {}},
  };
  for (const auto& c : cases) {
    // The same parsed value serves both checks, so content and ranges are judged from one pass.
    const TParsedLinkText parsed = ParseLinkText(QString::fromUtf8(c.value));
    EXPECT_EQ(parsed.content, QString::fromUtf8(c.content)) << c.what;
    ExpectRecords(parsed, c.records, c.what);
  }
}

// The part before the first slash is the colour, kept as text even if it is no number, such as
// "red". The parts after it switch on single styles, and a style not named stays off.
TEST(RichLinkParser, RunStyleFlags) {
  const TRunStyle s = ParseRunStyle(QStringLiteral("255/b/u"));
  EXPECT_EQ(s.colour, QStringLiteral("255"));
  EXPECT_TRUE(s.bold);
  EXPECT_TRUE(s.underline);
  EXPECT_FALSE(s.italic);
  EXPECT_FALSE(s.strike_out);
  const TRunStyle t = ParseRunStyle(QStringLiteral("red/i/so"));
  EXPECT_EQ(t.colour, QStringLiteral("red"));
  EXPECT_TRUE(t.italic);
  EXPECT_TRUE(t.strike_out);
  EXPECT_FALSE(t.bold);
}

// Only tags of the name asked for count. A missing end tag, a missing bracket, or a text with
// other tags only gives false.
TEST(RichLinkParser, CheckTagFormat) {
  const struct {
    const char* value;
    bool ok;
  } cases[] = {
      {"our [url=cc]customer support[/url].", true},
      {"[ url = cc ]a[/url] [url=b]c[/ url]", true},  // blanks are ignored
      {"our [url=cc]customer support.", false},
      {"[url=cc customer support[/url]", false},
      {"no tags at all", false},
      {"[clr=1]x[/clr]", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckTagFormat(QString::fromUtf8(c.value), QStringLiteral("url")), c.ok) << c.value;
}

TEST(RichLinkTable, HoldsTwentyOneEntriesAndFindsLinksByCharacter) {
  TLinkTable table;
  // The refused entry takes no slot, or the 21st add below would fail.
  EXPECT_FALSE(table.Add({QString(), 0, 5, 0, 3}));
  for (int i = 0; i < 25; ++i) {
    // Entry i covers the characters 10i to 10i + 3, so entry 2 holds 20 to 23 and leaves 19 and 24
    // outside.
    const bool added = table.Add({QStringLiteral("l%1").arg(i), 0, 10, i * 10, 4});
    EXPECT_EQ(added, i < TLinkTable::kCapacity) << i;
  }
  EXPECT_EQ(table.Count(), TLinkTable::kCapacity);
  EXPECT_EQ(table.FindByChar(20), 2);
  EXPECT_EQ(table.FindByChar(23), 2);
  EXPECT_EQ(table.FindByChar(24), -1);  // the character after a link is not part of it
  EXPECT_EQ(table.FindByChar(19), -1);
  // The last valid index is kCapacity - 1; beyond it At gives null.
  EXPECT_EQ(table.At(TLinkTable::kCapacity), nullptr);
  // -1 is what a failed search returns, so it can be passed on without a check.
  EXPECT_FALSE(table.CoversChar(-1, 0));
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
}

}  // namespace
}  // namespace tolvex::controls
