#include "report/extra_data.h"

#include "platform/errno_text.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/private_files.h"

#include <QList>

#include <unistd.h>

#include <cerrno>

namespace tolvex::report {

namespace {

bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// An attribute value between double quotes. Line breaks and tabs are written as character
// references so a reader gets them back unchanged instead of blanks. Characters that XML
// 1.0 cannot hold at all (other control characters, broken surrogates) become U+FFFD.
QString EscapeAttribute(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (const char32_t c : value.toUcs4()) {
    if (c == U'&')
      out += QLatin1String("&amp;");
    else if (c == U'<')
      out += QLatin1String("&lt;");
    else if (c == U'>')
      out += QLatin1String("&gt;");
    else if (c == U'"')
      out += QLatin1String("&quot;");
    else if (c == U'\t' || c == U'\n' || c == U'\r')
      out += QStringLiteral("&#%1;").arg(static_cast<uint>(c));
    else if (IsXmlChar(c))
      out += QString::fromUcs4(&c, 1);
    else
      out += QChar(0xFFFD);
  }
  return out;
}

}  // namespace

QByteArray ExtraDataDocument(const TReportData& report) {
  const std::pair<const char*, const std::string*> fields[] = {{"ExeName", &report.ExeName},
                                                               {"UserName", &report.UserName},
                                                               {"EMail", &report.EMail},
                                                               {"Subject", &report.Subject},
                                                               {"Description", &report.Description}};
  QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n");
  for (const auto& [element, value] : fields)
    text += QLatin1String("  <") + QLatin1String(element) + QLatin1String(" Value=\"") +
            EscapeAttribute(QString::fromStdString(*value)) + QLatin1String("\"/>\r\n");
  text += QStringLiteral("</Root>\r\n");
  return text.toUtf8();
}

void SaveExtraData(const QString& path, const TReportData& report) {
  const QByteArray bytes = ExtraDataDocument(report);
  const int fd = platform::CreatePrivateFile(path.toStdString());
  int code = platform::WriteAll(fd, bytes.toStdString());
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code != 0)
    throw Error(QStringLiteral("Cannot write '%1': %2")
                    .arg(path, QString::fromStdString(platform::ErrnoText(code)))
                    .toStdString());
}

}  // namespace tolvex::report
