/*
 * Keeps an optional folder override behind a mutex; ProductFolder answers it, or the executable's
 * folder while it is empty. Both statics live in functions, so they are built on first use,
 * whatever the start-up order.
 */
#include "ui/controls/style/product_folder.h"

#include "platform/paths.h"

#include <mutex>

namespace tolvex::style {

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

QString& Override() {
  static QString folder;
  return folder;
}

}  // namespace

QString ProductFolder() {
  {
    std::lock_guard guard(Lock());
    if (!Override().isEmpty()) return Override();
  }
  return QString::fromStdString(platform::ExecutableFolder());
}

void SetProductFolder(const QString& folder) {
  std::lock_guard guard(Lock());
  Override() = QString::fromStdString(platform::IncludeTrailingDelimiter(folder.toStdString()));
}

}  // namespace tolvex::style
