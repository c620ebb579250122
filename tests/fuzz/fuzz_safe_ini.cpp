// INI files of any bytes: the first byte picks the encoding and where the bytes split
// into the main file and the patch file; every entry listed must be readable and trimmed.
#include "lang/safe_ini.h"

#include <QByteArray>
#include <QFile>

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// One folder per process, removed at exit (the path lives on the heap so that it
// outlasts the static objects destroyed before the exit handler runs).
const std::string& FolderPath() {
  static const std::string* folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    auto* path = new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_safe_ini.XXXXXX");
    if (!mkdtemp(path->data())) std::abort();
    std::atexit([] {
      unlink((FolderPath() + "/main.ini").c_str());
      unlink((FolderPath() + "/patch.ini").c_str());
      rmdir(FolderPath().c_str());
    });
    return path;
  }();
  return *folder;
}

QString Folder() { return QString::fromStdString(FolderPath()) + u'/'; }

void Write(const QString& path, const uint8_t* data, size_t size) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

bool Trimmed(const QString& text) {
  return text.isEmpty() || (text.front().unicode() > 32 && text.back().unicode() > 32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  using tolvex::lang::TextEncoding;
  const TextEncoding encodings[] = {TextEncoding::Detect, TextEncoding::Utf16LE, TextEncoding::Utf8,
                                    TextEncoding::Utf16BE, TextEncoding::System};
  const TextEncoding encoding = encodings[data[0] % 5];
  const size_t split = size > 1 ? 1 + (data[0] / 5) * (size - 1) / 52 : 1;
  const QString main = Folder() + "main.ini";
  const QString patch = Folder() + "patch.ini";
  Write(main, data + 1, split - 1);
  Write(patch, data + split, size - split);

  tolvex::lang::TSafeIni ini(main, encoding, (data[0] & 1) ? patch : QString(),
                             [](const tolvex::lang::TSafeIni&, const QString& s) { return !s.startsWith(u'x'); });
  for (const QString& section : {QString("S"), QString(), QString("Main"), QString("x")}) {
    QStringList names;
    ini.ReadSection(section, names);
    for (const QString& name : names) {
      if (!Trimmed(name)) std::abort();
      if (!Trimmed(ini.ReadString(section, name, QString()))) std::abort();
      (void)ini.ReadInteger(section, name, 0);
    }
  }
  return 0;
}
