#include "host/os_name.h"

#include "platform/proc_info.h"

namespace tolvex::host {

QString OsNameTable(const OsVersionInfo& v) {
  const QString arch = QString::fromLatin1(v.x64 ? "x64" : "x86");
  QString name;
  if (v.platform == OsVersionInfo::Platform::Win9x) {
    QString shortname;
    if (v.major == 4 && v.minor == 0)
      shortname = QStringLiteral("95");
    else if (v.major == 4 && v.minor == 10)
      shortname =
          (v.service_pack.size() >= 2 && v.service_pack[1] == u'A') ? QStringLiteral("98SE") : QStringLiteral("98");
    else if (v.major == 4 && v.minor == 90)
      shortname = QStringLiteral("ME");
    else
      shortname = QStringLiteral("Unknown");
    name = QStringLiteral("Windows ") + shortname;
  } else if (v.platform == OsVersionInfo::Platform::WinNT) {
    QString shortname;
    if (v.major <= 4)
      shortname = QStringLiteral("NT");
    else if (v.major == 5 && v.minor == 0)
      shortname = QStringLiteral("2000");
    else if (v.major == 5 && v.minor == 1)
      shortname = QStringLiteral("XP");
    else if (v.major == 5 && v.minor == 2)
      shortname = QStringLiteral("2003");
    else if (v.major == 6 && v.minor == 0 && v.workstation)
      shortname = QStringLiteral("Vista ") + arch;
    else if (v.major == 6 && v.minor <= 3 && !v.workstation) {
      if (v.minor == 3)
        shortname = QStringLiteral("2012 R2");
      else if (v.minor == 2)
        shortname = QStringLiteral("2012");
      else if (v.suite_mask & 0x8000)
        shortname = QStringLiteral("2011");
      else if (v.minor == 1)
        shortname = QStringLiteral("2008 R2");
      else
        shortname = QStringLiteral("2008");
      shortname += arch;
    } else if (v.major == 6 && v.minor >= 1 && v.minor <= 3 && v.workstation) {
      shortname = QString::fromLatin1(v.minor == 1 ? "7" : v.minor == 2 ? "8" : "8.1") + arch;
    } else if (v.major == 10 && v.minor == 0 && v.workstation) {
      shortname = QString::fromLatin1(v.build >= 22000 ? "11" : "10") + arch;
    } else if (v.major == 10 && v.minor == 0) {
      shortname = QString::fromLatin1(v.build >= 22000 ? "2021" : v.build >= 17000 ? "2019" : "2016") + arch;
    }
    name = shortname.isEmpty() ? QStringLiteral("Unknown (%1.%2)").arg(v.major).arg(v.minor)
                               : QStringLiteral("Windows ") + shortname;
  } else {
    name = QStringLiteral("Windows Unknown");
  }
  return name + u' ' + v.service_pack;
}

QString OperatingSystemName() {
  static const QString name = QString::fromStdString(platform::LinuxOsName());
  return name;
}

}  // namespace tolvex::host
