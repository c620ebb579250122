// The colours of the windows' designs, as the designs store them (Windows values,
// 0x00BBGGRR, in decimal as the layouts write them). The controls convert them where
// they receive them (style/windows_color.h).
#pragma once

#include "ui/controls/style/windows_color.h"

namespace tolvex::forms {

// The frame of every popup window and its background (caption band) panel.
inline constexpr style::TColor kPopupFrameColor = 5855577;        // #595959
inline constexpr style::TColor kPopupBackgroundColor = 13010179;  // #0385C6
// The white bodies, the dark and grey texts, the description's frame.
inline constexpr style::TColor kDesignWhite = 16777215;  // #FFFFFF
inline constexpr style::TColor kTextDark = 2960685;      // #2D2D2D
inline constexpr style::TColor kTextGrey = 7039851;      // #6B6B6B
inline constexpr style::TColor kMemoFrame = 12557695;    // #7F9DBF
// The action buttons of the dialog and the message box.
inline constexpr style::TColor kButtonBorderDefault = 14330112;  // #00A9DA
inline constexpr style::TColor kButtonColorClick = 16051678;     // #DEEDF4
inline constexpr style::TColor kButtonFontDisabled = 10921638;   // #A6A6A6
// The progress bar's percentage text.
inline constexpr style::TColor kProgressFontColor = 13010177;  // #0185C6

}  // namespace tolvex::forms
