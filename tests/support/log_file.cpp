/*
 * Turns the log text into a list of entries and searches that list. Every query reads the file
 * afresh, so waiting for results is a matter of asking again until enough are there.
 */
#include "support/log_file.h"

#include "support/temp_dir.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

namespace tolvex::test {

QStringList ReadLogEntries(const QString& log_path) {
  static const QRegularExpression stamp(
      QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[\\d+\\] "));
  QStringList entries;
  const QString text = QString::fromUtf8(ReadFileBytes(log_path));
  for (const QString& line : text.split(u'\n')) {
    const auto m = stamp.match(line);
    if (m.hasMatch()) {
      // Only a line that starts with a stamp opens an entry; lines before the first stamp are
      // dropped.
      entries << line.mid(m.capturedLength());
    } else if (!entries.isEmpty()) {
      entries.last() += u'\n' + line;  // continuation of a multi-line entry
    }
  }
  // The file's last line end leaves an empty piece after the split, which was joined on as a
  // continuation: "a" became "a\n" and is cut back to "a" here.
  for (QString& e : entries)
    while (e.endsWith(u'\n')) e.chop(1);
  return entries;
}

qsizetype FindEntry(const QStringList& entries, const QString& text, qsizetype from) {
  for (qsizetype i = from; i < entries.size(); ++i)
    if (entries[i] == text) return i;
  return -1;
}

QStringList ResultEntries(const QString& log_path) {
  static const QRegularExpression result(QStringLiteral("^PrepareAndSendReport: Result = "));
  return ReadLogEntries(log_path).filter(result);
}

QStringList WaitForResultEntries(const QString& log_path, qsizetype count, int timeout_ms) {
  const QDeadlineTimer deadline(timeout_ms);
  QStringList results = ResultEntries(log_path);
  while (results.size() < count && !deadline.hasExpired()) {
    // The log was read once before the loop, so even a timeout of 0 returns what is there.
    QThread::msleep(100);
    results = ResultEntries(log_path);
  }
  return results;
}

}  // namespace tolvex::test
