// Values the product carries as settings under HKEY_LOCAL_MACHINE
// "SOFTWARE\Norva Software GmbH\Tolvex" (server, keys, descrambler tables).
#pragma once

#include <QString>

namespace tolvex::host {

inline constexpr char kTolvexSettingsKey[] = "SOFTWARE\\Norva Software GmbH\\Tolvex";

// The string value, or empty when it is missing or not a string.
QString ReadTolvexSetting(const QString& name);

}  // namespace tolvex::host
