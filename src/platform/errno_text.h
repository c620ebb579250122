// The text of an errno value in the C locale, as "Permission denied".
#pragma once

#include <QString>

namespace tolvex::platform {

QString ErrnoText(int code);

}  // namespace tolvex::platform
