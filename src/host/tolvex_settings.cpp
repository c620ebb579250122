#include "host/tolvex_settings.h"

#include "platform/registry_file.h"

namespace tolvex::host {

QString ReadTolvexSetting(const QString& name) {
  return platform::ReadRegistryString(platform::RegHiveId::LocalMachine, QString::fromLatin1(kTolvexSettingsKey), name)
      .value_or(QString());
}

}  // namespace tolvex::host
