/*
 * Makes a uniquely named folder under the system's temporary path and deletes it with its contents
 * when the object goes; two free functions read and write whole files.
 */
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tolvex::test {

TempDir::TempDir() {
  QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/tolvex-test-XXXXXX";
  // mkdtemp fills in the X's within pattern itself, so pattern then holds the real folder name.
  const char* made = ::mkdtemp(pattern.data());
  if (!made) ADD_FAILURE() << "mkdtemp failed";
  path_ = QFile::decodeName(pattern) + u'/';
}

TempDir::~TempDir() {
  // Undo read-only modes a test may have set so the removal succeeds.
  QByteArray cmd = "chmod -R u+rwx '" + QFile::encodeName(path_) + "' 2>/dev/null";
  (void)std::system(cmd.constData());
  QDir(path_).removeRecursively();
}

QByteArray ReadFileBytes(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives the same empty result as an empty one.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

}  // namespace tolvex::test
