/*
 * Feeds marked-up strings to a rich text control and checks the resulting plain text, character
 * formats and link table. Positions in the table are indexes into the text after its tags are
 * removed, and the helpers turn such an index into a format, a colour or a point for the mouse.
 * Hover and click tests need a real layout, so Shown fixes font and width and waits for the window
 * before any text is set. Two tests cover the formatter itself: one compares it with formatting
 * record by record, the other gives it a megabyte of markup.
 */
#include "ui/controls/rich_edit.h"
#include "lang/markup.h"
#include "ui/controls/fonts.h"
#include "ui/controls/style/theme.h"

#include "support/url_catcher.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QPixmap>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include <vector>

namespace tolvex::controls {
namespace {

using tolvex::test::UrlCatcher;

// pos must be the index of an existing character. QTextCursor ignores a position beyond the end,
// and the format returned would belong to another character.
QTextCharFormat FormatAt(const TSRichEdit& edit, int pos) {
  QTextCursor c(edit.document());
  c.setPosition(pos + 1);  // the format of the character before the cursor
  return c.charFormat();
}

// Returns the Windows colour number, with red in the lowest byte, so a run written as [clr=255]
// reads back as 255.
style::TColor ColourAt(const TSRichEdit& edit, int pos) {
  return style::ToWindowsColor(FormatAt(edit, pos).foreground().color());
}

// A shown rich text of the dialog's look, `width` wide.
struct Shown {
  explicit Shown(int width) {
    edit.setFont(FontFromHeight(QStringLiteral("Segoe UI"), -12));
    edit.SetEnabledText(false);
    edit.resize(width, 80);
    edit.show();
    // An EXPECT is used since the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&edit));
  }
  // A client point over the middle of the character.
  QPoint Over(int char_index) const {
    const QPoint a = edit.CharToPos(char_index);
    const QPoint b = edit.CharToPos(char_index + 1);
    // Takes the middle between this character's left edge and the next one's. If the next
    // character is on another line, that middle means nothing, so the point lies 2 pixels right of
    // the left edge instead.
    const int x = b.y() == a.y() ? (a.x() + b.x()) / 2 : a.x() + 2;
    return QPoint(x, a.y() + 6);
  }
  TSRichEdit edit;
};

const QString kSupport = QStringLiteral("If this happens again, contact our [url=cc]customer support[/url] soon.");

TEST(RichEdit, LinkIsRecordedColouredAndHoveredWithTheHandCursor) {
  Shown s(600);
  TSRichEdit& edit = s.edit;
  edit.SetLinkText(kSupport, false, true);
  ASSERT_EQ(edit.Links().Count(), 1);
  const TLinkInfo& link = *edit.Links().At(0);
  EXPECT_EQ(link.NameHyperlink, QStringLiteral("cc"));
  // "If this happens again, contact our " has 35 characters. The link's 16 characters are 35 to
  // 50, which makes 34 and 51 the blanks on either side.
  EXPECT_EQ(link.posLink, 35);
  EXPECT_EQ(link.lenLink, 16);
  EXPECT_EQ(edit.toPlainText().mid(link.posLink, link.lenLink), QStringLiteral("customer support"));
  EXPECT_LT(link.CharStart, link.CharEnd);
  // CharStart is a pixel column, unlike posLink, which is a character index.
  EXPECT_EQ(link.CharStart, edit.CharToPos(35).x());
  // The third argument of SetLinkText adds the line break at the end; the string itself stops at
  // "soon.".
  EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral("soon.\n")));

  EXPECT_EQ(ColourAt(edit, 35), 13010179);
  EXPECT_FALSE(FormatAt(edit, 35).fontUnderline());
  EXPECT_EQ(ColourAt(edit, 34), style::ThemeColor(1)) << "the blank before the link";
  EXPECT_EQ(ColourAt(edit, 51), style::ThemeColor(1)) << "the blank after the link";

  // Mouse moves go to the viewport, as QTextEdit receives its mouse input there, and the points
  // from Over are used in its coordinates.
  QTest::mouseMove(edit.viewport(), s.Over(40));
  EXPECT_EQ(edit.CurrentLink(), 0);
  EXPECT_EQ(ColourAt(edit, 40), 16492804);
  EXPECT_TRUE(FormatAt(edit, 40).fontUnderline());
  EXPECT_EQ(edit.viewport()->cursor().shape(), Qt::BitmapCursor) << "the HANDRICH picture";

  // The characters just outside the link are not part of it.
  int start = 0, len = 0;
  // The index 0 names the table entry to test. Its range is written to start and len even when the
  // answer is false.
  EXPECT_FALSE(edit.IsMouseOverLink(s.Over(34).x(), s.Over(34).y(), 0, &start, &len));
  EXPECT_EQ(start, 35);
  EXPECT_EQ(len, 16);
  EXPECT_FALSE(edit.IsMouseOverLink(s.Over(51).x(), s.Over(51).y(), 0, &start, &len));
  EXPECT_TRUE(edit.IsMouseOverLink(s.Over(50).x(), s.Over(50).y(), 0, &start, &len));
  // 21 is one past the last index the table can hold, so even a point on the link gives false.
  EXPECT_FALSE(edit.IsMouseOverLink(s.Over(40).x(), s.Over(40).y(), 21, &start, &len));

  QTest::mouseMove(edit.viewport(), s.Over(5));
  EXPECT_EQ(edit.CurrentLink(), -1);
  // The colour number from before the hover returns and the underline goes, so hovering leaves no
  // trace in the format.
  EXPECT_EQ(ColourAt(edit, 40), 13010179);
  EXPECT_FALSE(FormatAt(edit, 40).fontUnderline());
  EXPECT_EQ(edit.viewport()->cursor().shape(), Qt::ArrowCursor);

  // Leaving the control resets the hovered link.
  QTest::mouseMove(edit.viewport(), s.Over(40));
  QEvent leave(QEvent::Leave);
  // This event goes to the control itself, not to the viewport that received the moves.
  QApplication::sendEvent(&edit, &leave);
  EXPECT_EQ(ColourAt(edit, 40), 13010179);
}

TEST(RichEdit, WrappedLinkHasOneEntryPerLineAndOneClick) {
  Shown s(600);
  TSRichEdit& edit = s.edit;
  const QString text = QStringLiteral(
      "Word word word word word word [url=https://example.test/x]a link that is long "
      "enough to wrap over the line end[/url] tail.");
  edit.SetLinkText(text);
  ASSERT_EQ(edit.Links().Count(), 1) << "one line at 600 pixels";

  // Narrower: the lines wrap anew and the link table follows.
  edit.resize(220, 120);
  // Lets queued events run before the table is read again.
  QApplication::processEvents();
  const int count = edit.Links().Count();
  // The exact number of lines depends on the font, so only the minimum is fixed here; the count is
  // compared with the real lines further down.
  ASSERT_GE(count, 2);
  // Both references point into the control's table, so the text and the width must not change
  // while they are in use.
  const TLinkInfo& first = *edit.Links().At(0);
  const TLinkInfo& second = *edit.Links().At(1);
  // Every part carries the position and length of the whole link; only the pixel columns differ
  // from line to line.
  EXPECT_EQ(first.posLink, second.posLink);
  EXPECT_EQ(first.lenLink, second.lenLink);
  EXPECT_LT(second.CharStart, first.CharStart) << "the second part starts at the line's start";
  const QPoint on_first = s.Over(first.posLink);
  const QPoint on_last = s.Over(first.posLink + first.lenLink - 1);
  EXPECT_EQ(edit.GetNumLine(on_last.x(), on_last.y()) - edit.GetNumLine(on_first.x(), on_first.y()) + 1, count)
      << "one entry per visual line of the link";

  struct Click {
    int min, max;
    QString target;
  };
  std::vector<Click> clicks;
  edit.SetOnHyperlinkClicked([&](TSRichEdit* sender, int cp_min, int cp_max, const QString& target) {
    EXPECT_EQ(sender, &edit);
    clicks.push_back({cp_min, cp_max, target});
  });
  // Click on the part on the second line.
  const int pos_on_second_line = first.posLink + first.lenLink - 3;
  const QPoint point = s.Over(pos_on_second_line);
  ASSERT_GT(point.y(), s.Over(first.posLink).y());
  QTest::mouseMove(edit.viewport(), point);
  QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, point);
  // One click gives one report, although the link has several table entries.
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].target, QStringLiteral("https://example.test/x"));
  // The two numbers reported are pixel columns: the left edge of the link's first character and
  // that of the character after its last.
  EXPECT_EQ(clicks[0].min, edit.CharToPos(first.posLink).x());
  EXPECT_EQ(clicks[0].max, edit.CharToPos(first.posLink + first.lenLink).x());

  // A click beside the link reports nothing.
  QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, s.Over(1));
  EXPECT_EQ(clicks.size(), 1u);
}

TEST(RichEdit, ClickWithoutHandlerOpensOnlyWebLinksWithTheDesktop) {
  UrlCatcher catcher;
  // Catches both schemes, so that no program is started and a file link that got through would
  // show up in the list.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  Shown s(600);
  s.edit.SetLinkText(QStringLiteral("[url=https://example.test/help]Help[/url] and [url=file:///bin/sh]shell[/url]"));
  ASSERT_EQ(s.edit.Links().Count(), 2);
  // The plain text is "Help and shell": character 1 is in "Help" and character 11 in "shell".
  QTest::mouseClick(s.edit.viewport(), Qt::LeftButton, Qt::NoModifier, s.Over(1));
  QTest::mouseClick(s.edit.viewport(), Qt::LeftButton, Qt::NoModifier, s.Over(11));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_EQ(catcher.urls.size(), 1) << "the file link is refused";
  EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("https://example.test/help")));
  // "cc" is a bare name without a web scheme, so it is refused too.
  EXPECT_FALSE(OpenLinkWithDesktop(QStringLiteral("cc")));
}

TEST(RichEdit, BreaksRunsAndTheTableLimit) {
  Shown s(600);
  TSRichEdit& edit = s.edit;
  edit.SetLinkText(QStringLiteral("a\r\nb\rc\nd[eol][url=x]link[/url]"));
  ASSERT_EQ(edit.Links().Count(), 1);
  // Each of the four kinds of break becomes one character, so a, b, c, d and their breaks fill 0
  // to 7 and the link starts at 8. Four breaks make five blocks.
  EXPECT_EQ(edit.Links().At(0)->posLink, 8);
  EXPECT_EQ(edit.toPlainText().mid(8, 4), QStringLiteral("link"));
  EXPECT_EQ(edit.document()->blockCount(), 5);

  // The plain text is "red plain grey", so the runs start at 0, 4 and 10.
  edit.SetLinkText(QStringLiteral("[clr=255/b/u]red[/clr] [clr=blue]plain[/clr] [clr=0/i]grey[/clr]"));
  EXPECT_EQ(edit.Links().Count(), 0) << "coloured runs are not links";
  EXPECT_EQ(ColourAt(edit, 0), 255);
  EXPECT_EQ(FormatAt(edit, 0).fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatAt(edit, 0).fontUnderline());
  EXPECT_EQ(ColourAt(edit, 4), edit.FontColor()) << "a colour that is not a number";
  EXPECT_EQ(ColourAt(edit, 10), style::ThemeColor(1)) << "colour 0";
  EXPECT_TRUE(FormatAt(edit, 10).fontItalic());

  QString many;
  // 25 links are written but the table takes 21, so l20 at index 20 is the last one entered.
  for (int i = 0; i < 25; ++i) many += QStringLiteral("[url=l%1]L%1[/url] ").arg(i);
  edit.SetLinkText(many);
  EXPECT_EQ(edit.Links().Count(), TLinkTable::kCapacity);
  EXPECT_EQ(edit.Links().At(20)->NameHyperlink, QStringLiteral("l20"));

  edit.SetLinkText(QString());
  EXPECT_TRUE(edit.document()->isEmpty());
  EXPECT_EQ(edit.Links().Count(), 0);
  edit.AutoFullHeight();
  // An empty document still gets a height of 10 pixels.
  EXPECT_EQ(edit.height(), 10);

  edit.SetLinkText(kSupport);
  QRect requested;
  // Set before the height changes. Without a report, requested would stay an empty rectangle of
  // height 0 and the comparison would fail.
  edit.SetOnResizeRequest([&](TSRichEdit*, const QRect& rect) { requested = rect; });
  edit.AutoFullHeight();
  EXPECT_GE(edit.height(), QFontMetrics(edit.font()).height());
  EXPECT_EQ(requested.height(), edit.height());
}

TEST(RichEdit, AppendedTextIsALineOfItsOwnAndNoLineLiesBeyondTheLast) {
  Shown s(400);
  TSRichEdit& edit = s.edit;
  // Appending to an empty control starts at position 0, with no break in front.
  edit.SetLinkText(QStringLiteral("[url=k]first[/url] line"), true);
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("first line\n")) << "the appended text ends its line";
  EXPECT_EQ(edit.Links().At(0)->posLink, 0);
  const QPoint on_text = s.Over(2);
  // "first line" and its break take the indexes 0 to 10, so 11 is the start of the empty last
  // line; 4 pixels down lies inside that line.
  const QPoint below(on_text.x(), edit.CharToPos(11).y() + 4);
  EXPECT_EQ(edit.GetNumLine(on_text.x(), on_text.y()), 0);
  EXPECT_EQ(edit.GetNumLine(below.x(), below.y()), -1) << "the empty last line is not a line of the text";

  edit.SetLinkText(QStringLiteral("first line[eol]second"));
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("first line\nsecond"));
  EXPECT_EQ(edit.GetNumLine(below.x(), below.y()), 1);
  edit.SetLinkText(QStringLiteral("first line"), false, true);
  EXPECT_EQ(edit.GetNumLine(on_text.x(), on_text.y()), 0);
  // The break added by the third argument makes no line that counts, just as after appending.
  EXPECT_EQ(edit.GetNumLine(below.x(), below.y()), -1);
  edit.SetLinkText(QString());
  EXPECT_EQ(edit.GetNumLine(on_text.x(), on_text.y()), -1);
}

// The content is built with its formats in one go; each character must read as if the
// records had been formatted one after the other over the plain text.
TEST(RichEdit, FormatsMatchFormattingTheRecordsInTurn) {
  const char* const texts[] = {
      "[clr=255/b]a [clr=65280/i]b [url=k]c[/url] d[/clr] e[/clr] f",
      "[url=k][clr=255/b]bold link[/clr] rest[/url] x [clr=16711680/u/so]y[/clr]",
      "[url=a]one [url=b]two[/url] three[/url] [clr=1]z[/clr]",
      "[clr=255]a[url=k]b[clr=65280/b]c[/clr]d[/url]e[/clr]",
  };
  for (const char* text : texts) {
    const QString value = QString::fromUtf8(text);
    TSRichEdit built;
    built.SetLinkText(value);
    TSRichEdit stepped;
    const TParsedLinkText parsed = ParseLinkText(value);
    QTextCharFormat base;
    base.setFont(stepped.font());
    base.setForeground(style::FromWindowsColor(stepped.FontColor()));
    QTextCursor(stepped.document()).insertText(parsed.content, base);
    // The order of the records matters where they overlap. In the last text c lies in two runs and
    // a link, and the record applied last decides its colour. The single pass must reach the same
    // result.
    for (const TLinkParserInfo& r : parsed.records)
      stepped.SetSelectionHyperlink(r.NameHyperlink, r.posLink, r.lenLink, r.sType, r.sBold);
    // Formats are compared by index, which is only meaningful if both texts are equal.
    ASSERT_EQ(built.toPlainText(), stepped.toPlainText()) << text;
    for (int i = 0; i < parsed.content.size(); ++i) {
      const QTextCharFormat a = FormatAt(built, i);
      const QTextCharFormat b = FormatAt(stepped, i);
      EXPECT_EQ(a.foreground().color(), b.foreground().color()) << text << " at " << i;
      EXPECT_EQ(a.fontWeight(), b.fontWeight()) << text << " at " << i;
      EXPECT_EQ(a.fontItalic(), b.fontItalic()) << text << " at " << i;
      EXPECT_EQ(a.fontUnderline(), b.fontUnderline()) << text << " at " << i;
      EXPECT_EQ(a.fontStrikeOut(), b.fontStrikeOut()) << text << " at " << i;
    }
  }
}

// A language value at the size cap made of nothing but markup, through the dialog's path
// (the language's link conversion, then the control). Its own test entry bounds it in
// time: a parser or a formatter that redoes the rest of the text per tag runs for
// minutes on it.
TEST(RichEdit, MegabyteOfMarkupIsParsedAndShownInOnePass) {
  constexpr int kCap = 1024 * 1024;
  QString value;
  value.reserve(kCap);
  value += QStringLiteral("[clr=255/b]");
  for (int i = 0; i < 3000; ++i) value += QStringLiteral("[clr=1]");  // deeply nested runs
  value += QStringLiteral("deep");
  for (int i = 0; i < 3000; ++i) value += QStringLiteral("[/clr]");
  value += QStringLiteral("[/clr]");
  int links = 0;
  // The first third is filled up with links, the second with runs and anchors, the rest with tags
  // that are never closed.
  while (value.size() < kCap / 3) {
    value += QStringLiteral("see [url=k%1]link[/url][eol]").arg(links % 10);
    ++links;
  }
  int runs = 0;
  while (value.size() < 2 * kCap / 3) {
    value += QStringLiteral("[clr=255/i]r[/clr]<a href=x>a</a>");
    ++runs;
  }
  int open_links = 0;
  // "[url=a]" has 7 characters, so the value never grows beyond the cap.
  while (value.size() + 7 <= kCap) {
    value += QStringLiteral("[url=a]");  // never closed: stays as written
    ++open_links;
  }
  // Keeps the load honest: if the pieces change, too small an input fails here and does not pass
  // unnoticed.
  ASSERT_GT(links, 4000);
  ASSERT_GT(runs, 8000);
  ASSERT_GT(open_links, 40000);

  Shown s(400);
  TSRichEdit& edit = s.edit;
  edit.SetLinkText(lang::ParseMarkup(value, nullptr, true), false, true);
  const QString shown = edit.toPlainText();
  ASSERT_TRUE(shown.startsWith(QStringLiteral("deepsee link\nsee link\n")));
  // The 3000 inner runs say only 1, without /b, so neither the 255 nor the bold of the outermost
  // run is left.
  EXPECT_EQ(ColourAt(edit, 0), 1) << "the innermost run's colour wins";
  EXPECT_EQ(FormatAt(edit, 0).fontWeight(), QFont::Normal) << "and its style";
  EXPECT_EQ(ColourAt(edit, 4), edit.FontColor());
  EXPECT_EQ(ColourAt(edit, 8), edit.HyperlinkColor());
  EXPECT_EQ(edit.Links().Count(), TLinkTable::kCapacity);
  // "deep" takes 0 to 3 and "see " 4 to 7, so the first link starts at 8.
  EXPECT_EQ(edit.Links().At(0)->posLink, 8);
  // The names repeat after ten links, so number 20 is k0 again.
  EXPECT_EQ(edit.Links().At(20)->NameHyperlink, QStringLiteral("k0"));
  // Each run shows "r" and the anchor behind it "a", so the first "ra" marks the start of the
  // second third.
  const int run_at = static_cast<int>(shown.indexOf(QStringLiteral("ra")));
  ASSERT_GT(run_at, 0);
  EXPECT_EQ(ColourAt(edit, run_at), 255);
  EXPECT_TRUE(FormatAt(edit, run_at).fontItalic());
  EXPECT_EQ(ColourAt(edit, run_at + 1), edit.HyperlinkColor()) << "an anchor is a link";
  const qsizetype tail_at = shown.indexOf(QStringLiteral("[url=a][url=a]"));
  ASSERT_GT(tail_at, run_at);
  // Each open tag keeps its 7 characters, and the last one is the added line break.
  EXPECT_EQ(shown.size() - tail_at, open_links * 7 + 1) << "the unclosed tags and the blank line stay";
  EXPECT_GT(edit.FullHeight(), 1000);
  // Painting counts towards the time limit as well.
  EXPECT_FALSE(edit.grab().isNull());
}

TEST(RichEdit, DisplayModeSwallowsSelectionKeys) {
  Shown s(400);
  TSRichEdit& edit = s.edit;
  edit.SetLinkText(kSupport);
  edit.setFocus();
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_FALSE(edit.textCursor().hasSelection());
  // With text enabled, Shift+End may select, but Ctrl+A still may not.
  edit.SetEnabledText(true);
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_FALSE(edit.textCursor().hasSelection()) << "Ctrl+A is always swallowed";
  QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_TRUE(edit.textCursor().hasSelection());
}

}  // namespace
}  // namespace tolvex::controls
