// The text of an errno value in the C locale, as "Permission denied".
#pragma once

#include <string>

namespace tolvex::platform {

std::string ErrnoText(int code);

}  // namespace tolvex::platform
