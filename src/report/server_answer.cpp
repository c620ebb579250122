#include "report/server_answer.h"

#include "platform/error.h"

#include <algorithm>

namespace tolvex::report {

bool KeepServerAnswer(QByteArray& kept, const char* data, size_t size) {
  const qsizetype room = kServerAnswerKept - kept.size();
  if (room <= 0 || size == 0) return true;
  try {
    kept.append(data, static_cast<qsizetype>(std::min<size_t>(static_cast<size_t>(room), size)));
  } catch (...) {
    return false;
  }
  return true;
}

QString ServerAnswerText(long status, const QByteArray& kept) {
  if (status < 200 || status > 299)
    throw Error(QStringLiteral("The server answered with status %1").arg(status).toStdString(), "EHttpProtocolError");
  return QString::fromUtf8(kept);
}

}  // namespace tolvex::report
