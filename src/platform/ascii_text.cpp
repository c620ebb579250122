#include "platform/ascii_text.h"

namespace tolvex::platform {

QString AsciiUpper(const QString& text) {
  QString result = text;
  for (QChar& c : result)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
  return result;
}

QString AsciiLower(const QString& text) {
  QString result = text;
  for (QChar& c : result)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  return result;
}

QString TrimControls(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin].unicode() <= 32) ++begin;
  while (end > begin && text[end - 1].unicode() <= 32) --end;
  return text.mid(begin, end - begin).toString();
}

}  // namespace tolvex::platform
