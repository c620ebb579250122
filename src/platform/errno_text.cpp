#include "platform/errno_text.h"

#include <locale.h>
#include <string.h>

namespace tolvex::platform {

std::string ErrnoText(int code) {
  // strerror_l with the C locale gives the English text whatever the user's locale is.
  locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (!c_locale) return "Unknown error " + std::to_string(code);
  std::string text = ::strerror_l(code, c_locale);
  ::freelocale(c_locale);
  return text;
}

}  // namespace tolvex::platform
