// The designs and skins store colours as Windows colour values (0x00BBGGRR; negative
// values name system colours). This is the one place that turns them into Qt colours and
// back; controls hold the Qt colour (TStoredColor).
#pragma once

#include <QColor>

#include <cstdint>

namespace tolvex::style {

using TColor = int32_t;

// A stored value written as #RRGGBB in the designs, for tables of constants.
constexpr TColor RgbToWindows(uint32_t rrggbb) {
  return static_cast<TColor>(((rrggbb & 0xFF) << 16) | (rrggbb & 0xFF00) | ((rrggbb >> 16) & 0xFF));
}

// The value naming the system colour of that index (0xFF000000 | index, e.g. 8 = window text).
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index)); }

// Opaque Qt colour of a stored value. System colours come from a fixed table (a light
// desktop theme); unknown system colours are black. Bits above the low 24 of other
// values (palette flags) are ignored.
QColor FromWindowsColor(TColor value);

// The stored value (0x00BBGGRR) of a Qt colour; its alpha is dropped.
TColor ToWindowsColor(const QColor& color);

// A colour a control holds: the Qt colour it paints with, converted once when the design
// or skin value is set, and that value as stored (what the colour properties read back,
// system colours included).
class TStoredColor {
 public:
  // Implicit: a stored value becomes a held colour where it is set.
  TStoredColor(TColor stored = 0) : stored_(stored), color_(FromWindowsColor(stored)) {}
  TColor Stored() const { return stored_; }
  const QColor& Color() const { return color_; }

 private:
  TColor stored_;
  QColor color_;
};

}  // namespace tolvex::style
