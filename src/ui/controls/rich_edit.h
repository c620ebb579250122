// The hyperlink rich text: a read-only, frameless text control that shows a message with
// clickable links and coloured runs written in a small tag markup (rich_link_parser.h).
// It keeps a table of link positions for hit testing, recolours the link under the
// mouse, shows the hand cursor over links and reports a click on a link to its owner's
// handler, or, without one, opens the link with the desktop's default handler
// (QDesktopServices::openUrl, which tests redirect with QDesktopServices::setUrlHandler).
//
// Display mode (EnabledText false, as the dialogs use it) shows no caret and no
// selection; with EnabledText true the text can be selected like an ordinary text box.
#pragma once

#include "ui/controls/rich_link_parser.h"
#include "ui/controls/rich_link_table.h"
#include "ui/controls/style/windows_color.h"

#include <QCursor>
#include <QRect>
#include <QTextEdit>

#include <functional>
#include <optional>

class QTextCharFormat;
class QTextCursor;

namespace tolvex::controls {

class TSRichEdit;
// A click on a link: cpMin and cpMax are the client x of the link's first character and
// of the character after it; lpstrText is the link's target.
using TLinkClicked = std::function<void(TSRichEdit* sender, int cpMin, int cpMax, const QString& lpstrText)>;
// The natural size of the whole content, reported when FullHeight asks for it.
using TResizeRequest = std::function<void(TSRichEdit* sender, const QRect& rect)>;

// The hand cursor shown over links (the built-in "HANDRICH" picture; Qt's pointing hand
// when the picture is missing).
QCursor HandRichCursor();

// Opens a link target with the desktop's default handler. Only web and mail addresses
// (http, https, mailto; a bare "www." name counts as http) are handed on; anything else
// is refused and false returned, so a language file cannot make a click start a program.
bool OpenLinkWithDesktop(const QString& target);

class TSRichEdit : public QTextEdit {
  Q_OBJECT
  Q_PROPERTY(bool EnabledText READ EnabledText WRITE SetEnabledText)
  Q_PROPERTY(bool ShowLinksUnderlines READ ShowLinksUnderlines WRITE SetShowLinksUnderlines)
  Q_PROPERTY(int HyperlinkColor READ HyperlinkColor WRITE SetHyperlinkColor)
  Q_PROPERTY(int HyperlinkHoverColor READ HyperlinkHoverColor WRITE SetHyperlinkHoverColor)
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
  Q_PROPERTY(int FullHeight READ FullHeight)

 public:
  explicit TSRichEdit(QWidget* parent = nullptr);

  // Replaces the content with `value`, parsing its tags, and rebuilds the link table.
  // `append_it` adds the text as a line of its own, ended by a line break (the control is
  // emptied first either way); `add_trailing_blank_line` adds an empty line after it. An
  // empty value leaves the control empty. The content is built with its formats and laid
  // out once, in time linear in the length of the value.
  void SetLinkText(const QString& value, bool append_it = false, bool add_trailing_blank_line = false);

  // Formats the range as a link (sType 0) or a coloured run (sType 1) and, for a link,
  // records one table entry per visual line it covers (at most 21 in all).
  void SetSelectionHyperlink(const QString& name, int pos, int len, int type, bool bold);

  // Whether the character under the client point belongs to the link of entry
  // `link_index` (its whole link, on any of its lines). start_char and link_len get the
  // entry's link; false for an index outside 0 .. 20 or a free entry.
  bool IsMouseOverLink(int x, int y, int link_index, int* start_char, int* link_len) const;
  // The character under a client point (the nearest one), or -1 for an empty control.
  int PosToChar(int x, int y) const;
  int PosToChar(QPoint point) const { return PosToChar(point.x(), point.y()); }
  // The client position (top-left) of a character.
  QPoint CharToPos(int char_index) const;
  // The visual line of the character at the point, or -1 when there is none or when it
  // is beyond the last line of the text (an empty last line does not count, as a list of
  // lines has no entry for it).
  int GetNumLine(int x, int y) const;

  const TLinkTable& Links() const { return links_; }
  // Reports the link of table entry `index` as a click on it would (the keyboard's way to
  // follow a link); false for a free entry.
  bool ActivateLink(int index);
  int CurrentLink() const { return current_link_; }

  // The height the whole content needs at the current width (0 when empty); also
  // stored as TextRect and reported to OnResizeRequest.
  int FullHeight();
  // Sets the height to FullHeight, but not below 10.
  void AutoFullHeight();
  // Focus is possible only while the window is visible and enabled.
  bool CanFocus() const;

  // Adds underline to the format when hovering or when links are always underlined,
  // else removes it; nothing without a format.
  virtual void SetLinkUnderline(QTextCharFormat* attributes, bool hover);

  bool EnabledText() const { return enabled_text_; }
  void SetEnabledText(bool value);
  bool ShowLinksUnderlines() const { return show_links_underlines_; }
  void SetShowLinksUnderlines(bool value) { show_links_underlines_ = value; }
  style::TColor HyperlinkColor() const { return hyperlink_color_.Stored(); }
  void SetHyperlinkColor(style::TColor value) { hyperlink_color_ = value; }
  style::TColor HyperlinkHoverColor() const { return hyperlink_hover_color_.Stored(); }
  void SetHyperlinkHoverColor(style::TColor value) { hyperlink_hover_color_ = value; }
  // Background and default text colour as stored values.
  style::TColor Color() const { return color_.Stored(); }
  void SetColor(style::TColor value);
  style::TColor FontColor() const { return font_color_.Stored(); }
  void SetFontColor(style::TColor value);
  // The target used for a link with an empty name when a click handler is set (the
  // owner fills it from its settings; empty by default, and then such a link is not
  // recorded).
  QString DefaultLinkTarget() const { return default_link_target_; }
  void SetDefaultLinkTarget(const QString& target) { default_link_target_ = target; }

  void SetOnHyperlinkClicked(TLinkClicked handler) { link_clicked_ = std::move(handler); }
  void SetOnResizeRequest(TResizeRequest handler) { on_resize_request_ = std::move(handler); }
  QRect TextRect() const { return text_rect_; }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The hover scan for a client point; no point resets every link.
  void ScanLinks(std::optional<QPoint> point);
  void FormatLink(const TLinkInfo& link, bool hover);
  // The character format a parsed record gives its text.
  QTextCharFormat RecordFormat(const TLinkParserInfo& record);
  // Inserts the parsed content with every record's format, one piece per stretch of
  // equal format.
  void InsertFormatted(QTextCursor* cursor, const TParsedLinkText& parsed, const QTextCharFormat& base);
  void RebuildLinkTable();
  // Keeps a link for re-wrapping and records its table entries (a link without a target
  // is not recorded).
  void RecordLink(const QString& name, int pos, int len, bool bold);
  void AddLinkSegments(const QString& name, int pos, int len);
  void EnsureLayoutWidth();
  bool OverLink(QPoint point, int index) const;

  TLinkClicked link_clicked_;
  bool enabled_text_ = true;
  int current_link_ = -1;
  TResizeRequest on_resize_request_;
  QRect text_rect_;
  bool show_links_underlines_ = false;
  style::TStoredColor hyperlink_color_ = 13010179;
  style::TStoredColor hyperlink_hover_color_ = 16492804;
  style::TStoredColor color_;
  style::TStoredColor font_color_;
  QString default_link_target_;
  TLinkTable links_;
  std::vector<TLinkParserInfo> link_records_;  // the links of the last text, for re-wrapping
  std::vector<int> hovered_;                   // table entries shown in the hover colours
  bool hand_ = false;                          // the hand cursor is shown
};

}  // namespace tolvex::controls
