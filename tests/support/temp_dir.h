// A fresh private folder for one test, removed with everything in it afterwards.
#pragma once

#include <QByteArray>
#include <QString>

#include "support/qt_print.h"

namespace tolvex::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Ends in "/".
  const QString& Path() const { return path_; }
  QString File(const QString& name) const { return path_ + name; }

 private:
  QString path_;
};

QByteArray ReadFileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);

}  // namespace tolvex::test
