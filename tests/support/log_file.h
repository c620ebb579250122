// Reading what the stand-in logging module wrote: the entries without their time stamps.
#pragma once

#include <QString>

#include <QStringList>
#include "support/qt_print.h"

namespace tolvex::test {

// Each entry's text, in file order. An entry that holds line breaks comes back whole.
QStringList ReadLogEntries(const QString& log_path);

// Index of the first entry at or after `from` that equals `text`, or -1.
qsizetype FindEntry(const QStringList& entries, const QString& text, qsizetype from = 0);

// The "PrepareAndSendReport: Result = " entries of the log, in file order.
QStringList ResultEntries(const QString& log_path);
// Waits (bounded) until the log holds at least `count` result entries; returns those it
// holds by then.
QStringList WaitForResultEntries(const QString& log_path, qsizetype count, int timeout_ms);

}  // namespace tolvex::test
