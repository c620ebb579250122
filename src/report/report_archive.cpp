#include "report/report_archive.h"

#include "host/tolvex_settings.h"
#include "platform/errno_text.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/space_trim.h"
#include "report/descrambler.h"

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
  explicit PasswordBytes(std::string text) : bytes_(text) { std::fill(text.begin(), text.end(), '\0'); }
  ~PasswordBytes() { std::fill(bytes_.begin(), bytes_.end(), '\0'); }
  PasswordBytes(const PasswordBytes&) = delete;
  PasswordBytes& operator=(const PasswordBytes&) = delete;
  const char* Data() const { return bytes_.c_str(); }
  bool IsEmpty() const { return bytes_.empty(); }

 private:
  std::string bytes_;
};

std::string ZipErrorText(zip_t* zip) { return zip_strerror(zip); }

// The ZIP writer and the half-made archive: released (and removed) on every failure.
class ArchiveWriter {
 public:
  explicit ArchiveWriter(const std::string& path) : path_(path) {}
  ~ArchiveWriter() {
    if (zip_) zip_discard(zip_);
    if (!done_) platform::RemoveFileIfExists(path_);
  }
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  void Open() {
    // An empty private file first, opened as a new archive: libzip creates its temporary
    // file with this file's mode, so the archive is never readable by others, not even
    // for a moment.
    ::close(platform::CreatePrivateFile(path_));
    int code = 0;
    zip_ = zip_open(path_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip_) {
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      const std::string text = zip_error_strerror(&error);
      zip_error_fini(&error);
      throw Error("Cannot create the archive '" + path_ + "': " + text);
    }
  }

  void Add(const std::string& file, const PasswordBytes& password) {
    // The file is read from disk while the archive is written, never loaded whole.
    zip_source_t* source = zip_source_file(zip_, file.c_str(), 0, 0);
    if (!source) throw Error("Cannot add '" + file + "' to the archive: " + ZipErrorText(zip_));
    const zip_int64_t index = zip_file_add(zip_, platform::FileNamePart(file).c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      throw Error("Cannot add '" + file + "' to the archive: " + ZipErrorText(zip_));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(zip_, entry, ZIP_CM_DEFLATE, kCompressionLevel) != 0 ||
        zip_file_set_encryption(zip_, entry, ZIP_EM_TRAD_PKWARE, password.Data()) != 0)
      throw Error("Cannot add '" + file + "' to the archive: " + ZipErrorText(zip_));
  }

  void Close() {
    if (zip_close(zip_) != 0) throw Error("Cannot write the archive '" + path_ + "': " + ZipErrorText(zip_));
    zip_ = nullptr;
    platform::MakeFilePrivate(path_);
    done_ = true;
  }

 private:
  std::string path_;
  zip_t* zip_ = nullptr;
  bool done_ = false;
};

void CreateArchiveFolder(const std::string& archive) {
  const std::string folder = platform::FolderPart(archive);
  if (platform::TrimSpaces(folder).empty()) return;
  if (const int code = platform::MakeFolderPath(folder, 0777); code != 0)
    throw Error("Cannot create the folder '" + folder + "': " + platform::ErrnoText(code));
}

}  // namespace

void CompressReport(const std::string& archive, const std::string& first, const std::string& second) {
  CreateArchiveFolder(archive);

  const std::string scrambled = host::ReadTolvexSetting("ArchivePassword");
  if (scrambled.empty()) throw Error("The setting \"ArchivePassword\" is missing");
  const PasswordBytes password(DescrambleString(scrambled, 2));
  if (password.IsEmpty()) throw Error("The setting \"ArchivePassword\" does not give a password");

  // A fresh archive: never entries added to an old one.
  if (!platform::RemoveFileIfExists(archive))
    throw Error("Cannot replace the archive '" + archive + "': " + platform::ErrnoText(errno));
  ArchiveWriter writer(archive);
  writer.Open();
  writer.Add(first, password);
  writer.Add(second, password);
  writer.Close();
}

}  // namespace tolvex::report
