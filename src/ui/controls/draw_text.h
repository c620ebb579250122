// Text drawing and measuring as the window system's DrawText does it, on QFontMetrics and
// QPainter. This is the one text path of the controls: every caption is measured and
// drawn here.
#pragma once

#include "ui/controls/style/win_rect.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

class QPainter;
class QWidget;

namespace tolvex::controls {

// The format flags (the window system's values, so stored flag sets read the same).
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;  // single line only
inline constexpr unsigned DT_BOTTOM = 0x8;   // single line only
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;
inline constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;         // a line wider than the rectangle ends in "..."
inline constexpr unsigned DT_NOFULLWIDTHCHARBREAK = 0x80000;  // accepted; breaks follow word gaps

// Lays out and draws `text` in `rect` with `flags`:
// - Lines end at "\r\n", "\n" or "\r" (not with DT_SINGLELINE, where breaks are dropped);
//   DT_WORDBREAK also breaks at spaces where a line would pass the right edge (a word
//   longer than the width stays whole).
// - DT_EXPANDTABS puts tab stops every eight average character widths; without it a tab
//   is dropped. Without DT_NOPREFIX "&x" underlines x and "&&" shows one "&".
// - DT_END_ELLIPSIS (and DT_WORD_ELLIPSIS) cut a line wider than the rectangle and end
//   it with "...".
// - Horizontal alignment per line; DT_VCENTER and DT_BOTTOM only with DT_SINGLELINE.
// - Clipped to `rect` unless DT_NOCLIP.
// With DT_CALCRECT nothing is drawn: rect's right becomes left + the widest line and its
// bottom top + the text height. Returns the text height (0 for a null painter without
// DT_CALCRECT, and 0 for empty text, which measures as an empty rectangle).
int DrawText(QPainter* painter, const QString& text, style::TRect* rect, unsigned flags);

// The same for painting onto a back-buffer image with a font and a text colour. The
// image is left untouched with DT_CALCRECT; a null image draws nothing.
int DrawText(QImage* image, const QFont& font, const QColor& color, const QString& text, style::TRect* rect,
             unsigned flags);

// Measures with the font only (DT_CALCRECT implied, nothing drawn).
int MeasureRect(const QFont& font, const QString& text, style::TRect* rect, unsigned flags);

// The size a text needs: the font (or the control's font when `font` is null) measured
// in the rectangle (0, 0, max_width - 1, 1) with DT_CALCRECT, plus DT_WORDBREAK when
// max_width > 0; the result is one pixel more than the measured extent each way.
QSize MeasureText(const QWidget* control, const QFont* font, const QString& text, int max_width);

}  // namespace tolvex::controls
