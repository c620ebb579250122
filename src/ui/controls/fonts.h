// The design's fonts. The windows are drawn with "Segoe UI" and "Tahoma" at pixel
// heights; on Linux "Tahoma" is Wine's free Tahoma and "Segoe UI" is replaced by Open Sans.
#pragma once

#include <QFont>
#include <QString>

namespace tolvex::controls {

// The folder that holds Wine's Tahoma files (tahoma.ttf, tahomabd.ttf).
inline constexpr char kWineFontFolder[] = "/usr/share/wine/fonts";

// Registers Wine's Tahoma and Tahoma Bold with the application (fontconfig does not
// list Wine's folder) and substitutes Open Sans for "Segoe UI". Call on the GUI thread
// after the QApplication exists and before the first font is looked up (a look-up before
// the registration would stay cached without it); later calls do nothing. When
// PrepareFonts has begun the registration on another thread, this waits for it. Returns
// false when a font file is missing (the family then falls back to what fontconfig offers).
bool InstallFontSubstitutions();

// Starts the font set-up on a pool thread and returns at once: fontconfig reads its
// configuration and font list, then the design's fonts are registered and Qt's font
// database filled. That is the largest part of the first font look-up; begun before a
// wait of the GUI thread (the accessibility bridge's start), it runs during that wait
// instead of after. Call on the GUI thread once the QApplication exists, then
// InstallFontSubstitutions before the first font is used.
void PrepareFonts();

// A font of a design height as stored in the form designs: a negative height is the
// character height in pixels (height -13 is pixel size 13); a positive one is the cell
// height, approximated by the same pixel size.
QFont FontFromHeight(const QString& family, int height, bool bold = false);

// A font given in points at the designs' 96 dpi: the pixel height is points * 96 / 72
// rounded (8 points -> 11 pixels, 10 points -> 13 pixels).
QFont FontFromPoints(const QString& family, int points, bool bold = false);

}  // namespace tolvex::controls
