#include "ui/controls/style/theme.h"

#include <array>
#include <mutex>

namespace tolvex::style {

namespace {

std::mutex& SkinNameLock() {
  static std::mutex lock;
  return lock;
}

QString& SkinNameStore() {
  static QString name;
  return name;
}

bool SkinNameIs(const QString& name, const char* expected) {
  return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

constexpr TColor W(uint32_t rrggbb) { return RgbToWindows(rrggbb); }

// The default column, entries 1 to 16.
constexpr std::array<TColor, 16> kDefaultColumn = {
    W(0x6B6B6B), W(0xA6A6A6), W(0xFFFFFF), W(0x0385C6), W(0xFFFFFF), W(0xFFFFFF), W(0xFFFFFF), W(0xFFFFFF),
    W(0x3399FF), W(0xFFFFFF), W(0xD5D8D9), W(0xD5D8D9), W(0xE8ECED), W(0xFFFFFF), W(0xF8FBFE), W(0x000000),
};

// The dark column; entries 3 and 4 keep their default values.
constexpr std::array<TColor, 16> kDarkColumn = {
    W(0xF5F5F5), W(0xDDDDDD), W(0xFFFFFF), W(0x0385C6), W(0x231F22), W(0x231F22), W(0x231F22), W(0x231F22),
    W(0x343134), W(0xFFFFFF), W(0x231F22), W(0x231F22), W(0x231F22), W(0x231F22), W(0x2B3039), W(0xF5F5F5),
};

using StateRow = std::array<TColor, 4>;
constexpr StateRow kBlueSet = {W(0x0385C6), W(0x04A9FB), W(0x026597), W(0xCBE8F9)};
constexpr StateRow kGreenSet = {W(0x37A43C), W(0x4DC753), W(0x248529), W(0xE5EEC1)};
constexpr StateRow kWhite = {W(0xFFFFFF), W(0xFFFFFF), W(0xFFFFFF), W(0xFFFFFF)};
constexpr StateRow kZero = {0, 0, 0, 0};

// [role - 1][preset][state]. The inversed backgrounds are stored as 0 and answered
// from the palette by GetPresetColor.
constexpr std::array<std::array<StateRow, 5>, 4> kPresetTables = {{
    {kZero, kBlueSet, kZero, kGreenSet, kZero},         // background
    {kZero, kWhite, kBlueSet, kWhite, kGreenSet},       // font
    {kZero, kWhite, kBlueSet, kWhite, kGreenSet},       // description
    {kZero, kBlueSet, kBlueSet, kGreenSet, kGreenSet},  // border
}};

}  // namespace

void SetThemeSkinName(const QString& name) {
  std::lock_guard guard(SkinNameLock());
  SkinNameStore() = name;
}

QString ThemeSkinName() {
  std::lock_guard guard(SkinNameLock());
  return SkinNameStore();
}

bool IsDefaultSkin() {
  const QString name = ThemeSkinName();
  return name.isEmpty() || SkinNameIs(name, "default");
}

TColor ThemeColor(int index) {
  if (index < 1 || index > 16) return 0;
  const bool dark = SkinNameIs(ThemeSkinName(), "darknight");
  return (dark ? kDarkColumn : kDefaultColumn)[static_cast<size_t>(index - 1)];
}

TColor GetPresetColor(int role, TButtonColorPreset preset, int state) {
  const int row = static_cast<int>(preset);
  if (role < 1 || role > 4) return W(0xFFFFFF);
  // The inversed presets' background does not depend on the state at all, so a state
  // out of range gives it too.
  if (role == kPresetRoleBackground &&
      (preset == TButtonColorPreset::bcpGeneralInversed || preset == TButtonColorPreset::bcpAlternativeInversed)) {
    return ThemeColor(6);
  }
  if (row < 0 || row > 4 || state < 0 || state > 3) return W(0xFFFFFF);
  return kPresetTables[static_cast<size_t>(role - 1)][static_cast<size_t>(row)][static_cast<size_t>(state)];
}

TColor ParseStyleColor(const QString& text, TColor default_color) {
  bool ok = false;
  const qlonglong parsed = text.toLongLong(&ok, 10);
  const qlonglong value = ok ? parsed : default_color;
  if (value == 0 || value == W(0x2D2D2D) || value == W(0x6B6B6B)) return ThemeColor(1);
  return static_cast<TColor>(value);  // a colour keeps the low 32 bits, as a stored value does
}

}  // namespace tolvex::style
