// Files another user could plant where the program reads: a FIFO that would block a
// reader for ever, and a huge (sparse) file.
#pragma once

#include <QString>

#include <functional>

namespace tolvex::test {

// A FIFO at `path` (mode 0666); fails the test when it cannot be made.
void MakeFifo(const QString& path);
// A sparse file of `size` bytes at `path`.
void MakeSparseFile(const QString& path, qint64 size);
// Runs `read` on a thread of its own and waits at most `seconds` for it. When it has
// not finished by then (blocked on the FIFO at `fifo`), the FIFO is opened for writing
// and closed again so the reader sees its end and the thread can be joined; the result
// is then false.
bool FinishesWithin(const std::function<void()>& read, const QString& fifo, int seconds = 5);

}  // namespace tolvex::test
