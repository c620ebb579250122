// TLinkKeyboard: the keyboard's way into the links of a hyperlink rich text. A read-only
// text without links leaves the tab order; a text with links takes the focus, Tab and
// Shift+Tab step through its links before leaving it, the focused link is outlined in the
// skin's accent colour, and Enter or Space follow it (instead of reaching the window's
// default button).
#pragma once

#include <QPointer>
#include <QWidget>

namespace tolvex::controls {

class TSRichEdit;

class TLinkKeyboard : public QObject {
  Q_OBJECT

 public:
  // Attaches to `text` (which owns it).
  explicit TLinkKeyboard(TSRichEdit* text);

  // The link table entry that has the keyboard focus, -1 when none.
  int FocusedLink() const { return focused_; }
  // The table entries that start a link (a link on several lines has several entries).
  QList<int> LinkStarts() const;
  // The text's client rectangle around the link of table entry `index` (empty for none).
  QRect LinkRect(int index) const;
  // Takes the text in or out of the tab order after its content changed.
  void Update();

 signals:
  // The focused link changed (for accessibility tools).
  void focusedLinkChanged(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetFocused(int index);

  TSRichEdit* text_;
  QWidget* outline_;
  int focused_ = -1;
};

// Attaches the keyboard handling to the text once; returns it.
TLinkKeyboard* EnableLinkKeyboard(TSRichEdit* text);

}  // namespace tolvex::controls
