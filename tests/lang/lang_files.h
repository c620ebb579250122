// Writing language files the way translators' tools save them.
#pragma once

#include "support/temp_dir.h"

#include <QByteArray>
#include <QString>

namespace tolvex::test {

// Shifts and masks fix the byte order whatever the host's is: U+4E2D gives 2D 4E. A character
// beyond U+FFFF is written as its two surrogates, one after the other.
inline QByteArray Utf16LE(const QString& text, bool mark) {
  QByteArray bytes;
  if (mark) bytes.append("\xFF\xFE", 2);
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

// The high byte goes first here, so U+4E2D gives 4E 2D.
inline QByteArray Utf16BE(const QString& text, bool mark) {
  QByteArray bytes;
  if (mark) bytes.append("\xFE\xFF", 2);
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() >> 8));
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
  }
  return bytes;
}

}  // namespace tolvex::test
