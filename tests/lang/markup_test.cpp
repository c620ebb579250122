/*
 * Checks the conversion between bracket markup and anchors in both directions. ParseMarkup
 * replaces line breaks, links and placeholders, asking an INorvaParserSource for placeholder
 * values, and AnchorsToMarkup turns anchors back into bracket links. Most tests are tables of text
 * and expected result; the others cover what is asked of the source, the round trip and the growth
 * of nested links.
 */
#include "lang/markup.h"

#include <gtest/gtest.h>

#include <map>

namespace tolvex::lang {
namespace {

// Counts the requests for each placeholder and answers with fixed values, one of them holding
// another tag and one empty, so that chained and blank replacements can be told from a tag left in
// place.
class FakeSource : public INorvaParserSource {
 public:
  QString GetParseReplacementValue(TParseReplacement p) override {
    ++asked[p];
    switch (p) {
      case TParseReplacement::prProductName:
        return "Norvalis Guard";
      case TParseReplacement::prCompanyName:
        return "[brandname] Ltd";  // a later tag inside a value is replaced too
      case TParseReplacement::prBrandName:
        return "Brand";
      case TParseReplacement::prWorkspaceName:
        return "";
      default:
        return "other";
    }
  }
  std::map<TParseReplacement, int> asked;
};

TEST(Markup, ParseMarkupCases) {
  // With is_link false only a link's caption remains. An empty key takes the caption as target.
  // Line breaks and placeholders match in any case, link tags in lower case only. A link that
  // cannot be read ends the search, so after a bare [url] even a well-formed link stays as
  // written.
  const struct {
    const char* text;
    bool is_link;
    const char* expected;
  } cases[] = {
      {"No brackets <a href=x>y</a> [eol", true, "No brackets <a href=x>y</a> [eol"},
      {"a[eol]b[EOL]c[Eol]", false, "a\rb\rc\r"},
      {"See [url=cc]customer support[/url].", true, "See <a href=\"cc\">customer support</a>."},
      {"See [url=cc]customer support[/url].", false, "See customer support."},
      {"[url  =key]cap[/url]", true, "<a href=\"key\">cap</a>"},
      {"[url=]caption only[/url]", true, "<a href=\"caption only\">caption only</a>"},
      {"[url= k ]c[/url]", true, "<a href=\" k \">c</a>"},
      {"x [URL=cc]upper[/URL]", true, "x [URL=cc]upper[/URL]"},
      {"[url=a]1[/url] [url]2[/url] [url=b]3[/url]", true, "<a href=\"a\">1</a> [url]2[/url] [url=b]3[/url]"},
      {"tail [url", true, "tail [url"},
      {"[url=a]1[/url][url=b]2[/url]", false, "12"},
      // Malformed links stay as written, together with what surrounds them.
      {"before [url=cc caption[/url] after", true, "before [url=cc caption[/url] after"},
      {"before [url=cc]caption after", true, "before [url=cc]caption after"},
      {"[productname] by [COMPANYNAME]: [workspacename]!", false, "Norvalis Guard by Brand Ltd: !"},
      {"[url=[productname]][supportemail][/url]", true, "<a href=\"Norvalis Guard\">other</a>"},
      {"[unknown] stays", false, "[unknown] stays"},
  };
  for (const auto& c : cases) {
    FakeSource source;
    EXPECT_EQ(ParseMarkup(QString::fromUtf8(c.text), &source, c.is_link), QString::fromUtf8(c.expected)) << c.text;
  }
}

TEST(Markup, PlaceholdersAskTheSourceOnceAndReportWhatWasReplaced) {
  FakeSource source;
  TParseReplacements replaced;
  const QString out =
      ParseMarkup("[ProductName] and [productname] from [companyname] [eol]", &source, false, &replaced);
  EXPECT_EQ(out, "Norvalis Guard and Norvalis Guard from Brand Ltd \r");
  // Both spellings in the text are served by one request.
  EXPECT_EQ(source.asked[TParseReplacement::prProductName], 1);
  EXPECT_TRUE(replaced.Contains(TParseReplacement::prProductName));
  EXPECT_TRUE(replaced.Contains(TParseReplacement::prCompanyName));
  // The text never names the brand; it came in through the company's value and is reported all the
  // same.
  EXPECT_TRUE(replaced.Contains(TParseReplacement::prBrandName));
  EXPECT_FALSE(replaced.Contains(TParseReplacement::prSupportEmail));
  // Comparing the whole mask, 1 + 2 + 256, also shows that no other placeholder is reported and
  // that [eol] does not count as one.
  EXPECT_EQ(replaced.Bits(), (1u << 0) | (1u << 1) | (1u << 8));

  // Without a source the placeholders stay, the rest of the markup is still done.
  EXPECT_EQ(ParseMarkup("[productname][eol][url=k]c[/url]", nullptr, false), "[productname]\rc");
}

// Tag names match in any case, spaces around "=" are skipped but those inside quotes are kept, and
// a doubled quote stands for one. A missing end tag is supplied, so every link in the result is
// closed.
TEST(Markup, AnchorsToMarkupCases) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"plain", "plain"},
      {"Go <a href=\"cc\">support</a> now", "Go [url=cc]support[/url] now"},
      {"<A HREF = \" spaced \" >Cap</A>", "[url= spaced ]Cap[/url]"},
      {"<a href=\"say \"\"hi\"\"\">q</a>", "[url=say \"hi\"]q[/url]"},
      {"<a>no target</a>", "[url=]no target[/url]"},
      {"<a href=x>unclosed", "[url=x]unclosed[/url]"},
      {"<a href=x", "[url=x][/url]"},
      {"<a href=1>one</a> and <a href=2>two</a>", "[url=1]one[/url] and [url=2]two[/url]"},
      {"<a href=x><a href=y>t</a>u</a>", "[url=x][url=y]t[/url]u[/url]"},
      {"<a href=<a>x</a>", "[url=]x[/url]"},  // no anchor is left in a target
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnchorsToMarkup(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
  }
}

// The trip back is not exact for a link without a key: the first step copies the caption into the
// target, so the key is then written out.
TEST(Markup, AnchorsRoundTripToLinkMarkup) {
  const QString markup = "Ask [url=cc]customer support[/url] or [url=]https://example.test/[/url].";
  const QString anchors = ParseMarkup(markup, nullptr, true);
  EXPECT_EQ(AnchorsToMarkup(anchors),
            "Ask [url=cc]customer support[/url] or [url=https://example.test/]https://example.test/[/url].");
}

TEST(Markup, NestedKeylessLinksDoNotMultiplyTheText) {
  // Each key-less link repeats its caption; were anchors searched again, the text
  // would double on every round.
  QString text;
  for (int i = 0; i < 40; ++i) text += "[url=]";
  text += "x";
  for (int i = 0; i < 40; ++i) text += "[/url]";
  const QString out = ParseMarkup(text, nullptr, true);
  // The input has 40 * 6 + 1 + 40 * 6 = 481 characters, so the limit is 1924. Doubling at each of
  // the 40 levels would go far past it.
  EXPECT_LT(out.size(), 4 * text.size());
  // The outermost link's target still holds the inner links as plain markup, which shows that
  // inserted text is not parsed again.
  EXPECT_TRUE(out.startsWith("<a href=\"[url=]"));
}

}  // namespace
}  // namespace tolvex::lang
