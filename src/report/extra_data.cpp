#include "report/extra_data.h"

#include "platform/errno_text.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/private_files.h"
#include "platform/text_format.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace tolvex::report {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// An attribute value between double quotes. Line breaks and tabs are written as character
// references so a reader gets them back unchanged instead of blanks. Characters that XML
// 1.0 cannot hold at all (other control characters, bytes that are no UTF-8, the
// noncharacters U+FFFE and U+FFFF) become U+FFFD. U+FEFF, the byte order mark, is left out
// wherever it stands: the document has none.
std::string EscapeAttribute(std::string_view value) {
  const std::string text = platform::ValidUtf8(value);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // In valid UTF-8 these three bytes can only be the characters they encode.
    if (text.compare(i, 3, kByteOrderMark) == 0) {
      i += 2;
    } else if (text.compare(i, 3, "\xEF\xBF\xBE") == 0 || text.compare(i, 3, "\xEF\xBF\xBF") == 0) {
      out += kReplacement;
      i += 2;
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\t' || c == '\n' || c == '\r') {
      out += "&#" + std::to_string(static_cast<int>(c)) + ';';
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += kReplacement;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string ExtraDataDocument(const TReportData& report) {
  const std::pair<const char*, const std::string*> fields[] = {{"ExeName", &report.ExeName},
                                                               {"UserName", &report.UserName},
                                                               {"EMail", &report.EMail},
                                                               {"Subject", &report.Subject},
                                                               {"Description", &report.Description}};
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n";
  for (const auto& [element, value] : fields)
    text += std::string("  <") + element + " Value=\"" + EscapeAttribute(*value) + "\"/>\r\n";
  text += "</Root>\r\n";
  return text;
}

void SaveExtraData(const std::string& path, const TReportData& report) {
  const std::string bytes = ExtraDataDocument(report);
  const int fd = platform::CreatePrivateFile(path);
  int code = platform::WriteAll(fd, bytes);
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code != 0) throw Error("Cannot write '" + path + "': " + platform::ErrnoText(code));
}

}  // namespace tolvex::report
