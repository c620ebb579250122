// Values the product carries as settings under HKEY_LOCAL_MACHINE
// "SOFTWARE\Norva Software GmbH\Tolvex" (server, keys, descrambler tables).
#pragma once

#include <string>

namespace tolvex::host {

inline constexpr char kTolvexSettingsKey[] = "SOFTWARE\\Norva Software GmbH\\Tolvex";

// The string value, or empty when it is missing or not a string.
std::string ReadTolvexSetting(const std::string& name);

}  // namespace tolvex::host
