#include "host/tolvex_settings.h"

#include "platform/registry_file.h"

namespace tolvex::host {

QString ReadTolvexSetting(const QString& name) {
  return QString::fromStdString(
      platform::ReadRegistryString(platform::RegHiveId::LocalMachine, kTolvexSettingsKey, name.toStdString())
          .value_or(std::string()));
}

}  // namespace tolvex::host
