/*
 * Looks up one named product setting in the local-machine registry; no value gives empty text.
 */
#include "host/tolvex_settings.h"

#include "platform/registry_file.h"

namespace tolvex::host {

std::string ReadTolvexSetting(const std::string& name) {
  return platform::ReadRegistryString(platform::RegHiveId::LocalMachine, kTolvexSettingsKey, name)
      .value_or(std::string());
}

}  // namespace tolvex::host
