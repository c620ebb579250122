#include "report/report_archive.h"

#include "host/tolvex_settings.h"
#include "platform/errno_text.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "report/descrambler.h"

#include <QDir>

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>

namespace tolvex::report {

namespace {

// The deflate level of every entry.
constexpr zip_uint32_t kCompressionLevel = 4;

// Text that holds the password only as long as it is needed; wiped when it goes.
class PasswordBytes {
 public:
  explicit PasswordBytes(QString text) : bytes_(text.toUtf8()) { text.fill(QChar(0)); }
  ~PasswordBytes() { std::fill(bytes_.begin(), bytes_.end(), '\0'); }
  PasswordBytes(const PasswordBytes&) = delete;
  PasswordBytes& operator=(const PasswordBytes&) = delete;
  const char* Data() const { return bytes_.constData(); }
  bool IsEmpty() const { return bytes_.isEmpty(); }

 private:
  QByteArray bytes_;
};

QString ZipErrorText(zip_t* zip) { return QString::fromLocal8Bit(zip_strerror(zip)); }

// The ZIP writer and the half-made archive: released (and removed) on every failure.
class ArchiveWriter {
 public:
  explicit ArchiveWriter(const QString& path) : path_(path) {}
  ~ArchiveWriter() {
    if (zip_) zip_discard(zip_);
    if (!done_) platform::RemoveFileIfExists(path_.toStdString());
  }
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  void Open() {
    // An empty private file first, opened as a new archive: libzip creates its temporary
    // file with this file's mode, so the archive is never readable by others, not even
    // for a moment.
    ::close(platform::CreatePrivateFile(path_.toStdString()));
    int code = 0;
    zip_ = zip_open(path_.toStdString().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip_) {
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
      zip_error_fini(&error);
      throw Error(QStringLiteral("Cannot create the archive '%1': %2").arg(path_, text).toStdString());
    }
  }

  void Add(const QString& file, const PasswordBytes& password) {
    // The file is read from disk while the archive is written, never loaded whole.
    zip_source_t* source = zip_source_file(zip_, file.toStdString().c_str(), 0, 0);
    if (!source)
      throw Error(QStringLiteral("Cannot add '%1' to the archive: %2").arg(file, ZipErrorText(zip_)).toStdString());
    const zip_int64_t index =
        zip_file_add(zip_, platform::FileNamePart(file.toStdString()).c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      throw Error(QStringLiteral("Cannot add '%1' to the archive: %2").arg(file, ZipErrorText(zip_)).toStdString());
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(zip_, entry, ZIP_CM_DEFLATE, kCompressionLevel) != 0 ||
        zip_file_set_encryption(zip_, entry, ZIP_EM_TRAD_PKWARE, password.Data()) != 0)
      throw Error(QStringLiteral("Cannot add '%1' to the archive: %2").arg(file, ZipErrorText(zip_)).toStdString());
  }

  void Close() {
    if (zip_close(zip_) != 0)
      throw Error(QStringLiteral("Cannot write the archive '%1': %2").arg(path_, ZipErrorText(zip_)).toStdString());
    zip_ = nullptr;
    platform::MakeFilePrivate(path_.toStdString());
    done_ = true;
  }

 private:
  QString path_;
  zip_t* zip_ = nullptr;
  bool done_ = false;
};

void CreateArchiveFolder(const QString& archive) {
  const QString folder = QString::fromStdString(platform::FolderPart(archive.toStdString()));
  if (folder.trimmed().isEmpty()) return;
  errno = 0;
  if (!QDir().mkpath(folder))
    throw Error(QStringLiteral("Cannot create the folder '%1': %2")
                    .arg(folder, QString::fromStdString(platform::ErrnoText(errno ? errno : EACCES)))
                    .toStdString());
}

}  // namespace

void CompressReport(const QString& archive, const QString& first, const QString& second) {
  CreateArchiveFolder(archive);

  const QString scrambled = QString::fromStdString(host::ReadTolvexSetting("ArchivePassword"));
  if (scrambled.isEmpty()) throw Error("The setting \"ArchivePassword\" is missing");
  const PasswordBytes password(QString::fromStdString(DescrambleString(scrambled.toStdString(), 2)));
  if (password.IsEmpty()) throw Error("The setting \"ArchivePassword\" does not give a password");

  // A fresh archive: never entries added to an old one.
  if (!platform::RemoveFileIfExists(archive.toStdString()))
    throw Error(QStringLiteral("Cannot replace the archive '%1': %2")
                    .arg(archive, QString::fromStdString(platform::ErrnoText(errno)))
                    .toStdString());
  ArchiveWriter writer(archive);
  writer.Open();
  writer.Add(first, password);
  writer.Add(second, password);
  writer.Close();
}

}  // namespace tolvex::report
