/*
 * Makes the awkward files and runs a reader against them on a worker thread. A future tells when
 * the reader is done, and the thread is joined on both paths.
 */
#include "support/hostile_files.h"

#include <gtest/gtest.h>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace tolvex::test {

void MakeFifo(const QString& path) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0666), 0) << path.toStdString();
}

void MakeSparseFile(const QString& path, qint64 size) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Growing an empty file by its length alone writes no data blocks on file systems with holes.
  ASSERT_TRUE(file.resize(size));
}

bool FinishesWithin(const std::function<void()>& read, const QString& fifo, int seconds) {
  std::packaged_task<void()> task(read);
  std::future<void> done = task.get_future();
  std::thread worker(std::move(task));
  const bool in_time = done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
  if (!in_time) {
    // The reader is blocked in open() or read(): a writer that comes and goes ends both.
    for (int i = 0; i < 50 && done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready; ++i) {
      // Without O_NONBLOCK this open would itself block when no reader has the FIFO open; with it
      // the open fails and the loop tries again.
      const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
  }
  worker.join();
  return in_time;
}

}  // namespace tolvex::test
