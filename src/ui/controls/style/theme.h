// The theme palette, the skin name that switches it, the flat button's colour presets
// and the parser for colours stored as text.
#pragma once

#include "ui/controls/style/windows_color.h"

#include <QString>

namespace tolvex::style {

// The theme skin name (process-wide, initially empty). It picks the palette column and
// the picture variant of the system buttons.
void SetThemeSkinName(const QString& name);
QString ThemeSkinName();

// True when the theme skin name is empty or "default" (any case).
bool IsDefaultSkin();

// The palette entry (1 to 16) of the current column; 0 (black) for any other index.
TColor ThemeColor(int index);

enum class TButtonColorPreset { bcpCustom, bcpGeneral, bcpGeneralInversed, bcpAlternative, bcpAlternativeInversed };

// Colour roles of the presets and the button states that index them.
inline constexpr int kPresetRoleBackground = 1;
inline constexpr int kPresetRoleFont = 2;
inline constexpr int kPresetRoleDescription = 3;
inline constexpr int kPresetRoleBorder = 4;
inline constexpr int kButtonStateNormal = 0;
inline constexpr int kButtonStateHover = 1;
inline constexpr int kButtonStatePressed = 2;
inline constexpr int kButtonStateDisabled = 3;

// The preset colour of a role (1 to 4) and state (0 to 3). The inversed presets take
// their background from ThemeColor(6); a role or state out of range gives white.
TColor GetPresetColor(int role, TButtonColorPreset preset, int state);

// The text as a decimal integer, else the default. The usual text greys (0, #2D2D2D,
// #6B6B6B) become ThemeColor(1), also when they arrive as the default.
TColor ParseStyleColor(const QString& text, TColor default_color);

}  // namespace tolvex::style
