/*
 * Tells a picture's kind from its content, not its extension: GetImageType opens the file, reads
 * four bytes and hands them to TypeOfSignature. A failure on the way leaves the result at itNone.
 */
#include "ui/controls/style/image_type.h"

#include "host/log.h"
#include "platform/file_io.h"
#include "platform/paths.h"

#include <unistd.h>

namespace tolvex::style {

namespace {

// Needs at least four bytes, as it indexes without a check. The cast to unsigned char matters
// where char is signed: 0xFF would otherwise compare as -1.
TImageType TypeOfSignature(const QByteArray& head) {
  const auto byte = [&](int i) { return static_cast<unsigned char>(head[i]); };
  if (byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF && byte(3) == 0xE0) return TImageType::itJPG;
  if (head.startsWith("GIF8")) return TImageType::itGIF;
  if (byte(0) == 0x89 && head.mid(1, 3) == "PNG") return TImageType::itPng;
  if (head.startsWith("BM")) return TImageType::itBMP;
  return TImageType::itNone;
}

}  // namespace

TImageType GetImageType(const QString& file_name) {
  host::LogTraceFmt("-> GetImageType('%s'): Byte", {file_name.toStdString()});
  TImageType result = TImageType::itNone;
  if (platform::FileExists(file_name.toStdString())) {
    // Opened without blocking and only as a plain file: the path may have changed into
    // a FIFO since the check.
    platform::InputFile file;
    platform::InputFileOptions options;
    options.max_bytes = platform::kMaxPictureFileBytes;
    const int fd = platform::OpenInputFile(file_name.toStdString(), options, &file);
    if (fd >= 0) {
      char head[4];
      // A file of exactly four bytes or a short read leaves itNone.
      if (file.info.st_size > 4 && ::read(fd, head, sizeof head) == 4) result = TypeOfSignature(QByteArray(head, 4));
      ::close(fd);
    }
  }
  host::LogTraceFmt("<- GetImageType(...): Result = %d", {static_cast<int>(result)});
  return result;
}

}  // namespace tolvex::style
