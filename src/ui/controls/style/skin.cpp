/*
 * Reads skin.ini into a TSkin and finds the branding pictures. The constructor sets the working
 * folder and calls LoadFromFile, which stores the texts and records a path and kind per picture;
 * decoding waits until a picture is requested. kSkinImageNames links a type to its key and its
 * built-in name. One global skin sits behind a mutex and also feeds the language manager; the
 * variant name has a mutex of its own.
 */
#include "ui/controls/style/skin.h"

#include "host/log.h"
#include "host/settings_store.h"
#include "lang/skin_branding.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "ui/controls/style/builtin_resources.h"
#include "ui/controls/style/picture_file.h"
#include "ui/controls/style/product_folder.h"
#include "ui/controls/style/skin_ini.h"

#include <array>
#include <mutex>

namespace tolvex::style {

namespace {

struct SkinImageNames {
  const char* key;
  const char* builtin;
};

// By TSkinImageType, sitNone first.
constexpr std::array<SkinImageNames, 12> kSkinImageNames = {{
    {"", ""},
    {"logokdm", "LOGOKDM"},
    {"logoproductkdm", "LOGOPRODUCTKDM"},
    {"alertlogokdm", "ALERTLOGOKDM"},
    {"TileProtection", ""},
    {"TileScan", ""},
    {"TileQuarantine", ""},
    {"TileLogs", ""},
    {"BoxShotKDM", ""},
    {"TitleLogoKDM", "NTFC_TITLE_LOGO"},
    {"KDMStartWin7", ""},
    {"KDMStartWin8", ""},
}};

// An index past the table falls back to entry 0, whose names are empty, so an unknown type has
// neither a key nor a fallback.
const SkinImageNames& NamesOf(TSkinImageType type) {
  const auto index = static_cast<size_t>(type);
  return kSkinImageNames[index < kSkinImageNames.size() ? index : 0];
}

const QString kGeneral = QStringLiteral("General");

struct SkinNames {
  std::mutex lock;
  QString variant;
};

SkinNames& Names() {
  static SkinNames names;
  return names;
}

// Owns the skin. GetSkin and CreateGlobalSkin hand out bare pointers, which become invalid with
// the next CreateGlobalSkin or FreeGlobalSkin.
struct GlobalSkin {
  std::mutex lock;
  std::unique_ptr<TSkin> skin;
};

GlobalSkin& Global() {
  static GlobalSkin global;
  return global;
}

// The global skin's names as the language manager reads them; nothing without a skin.
std::optional<lang::SkinBranding> GlobalSkinBranding() {
  // Held until the result is built, so FreeGlobalSkin cannot take the skin away while its names
  // are read.
  std::lock_guard guard(Global().lock);
  const TSkin* skin = Global().skin.get();
  if (!skin) return std::nullopt;
  return lang::SkinBranding{skin->ProductName(), skin->CompanyNameLng(), skin->SupportEmail(), skin->CloudAppName()};
}

// Loads a PNG file or resource; a picture that cannot be read is logged at `place`.
bool LoadPngFile(const QString& path, QImage* dest, const QString& place) {
  QImage image;
  QString why;
  if (!LoadPictureFile(path, "PNG", &image, &why)) {
    const Error error(QStringLiteral("Cannot read the PNG picture (%1)").arg(why).toStdString(), "EPNGError");
    host::LogException(&error, place.toStdString());
    return false;
  }
  *dest = image;
  return true;
}

}  // namespace

QString SkinImageKey(TSkinImageType type) { return QString::fromLatin1(NamesOf(type).key); }

QString SkinImageBuiltinName(TSkinImageType type) { return QString::fromLatin1(NamesOf(type).builtin); }

void SetSkinVariantName(const QString& name) {
  std::lock_guard guard(Names().lock);
  Names().variant = name;
}

QString SkinVariantName() {
  std::lock_guard guard(Names().lock);
  return Names().variant;
}

// Stops at the first hit. With the variant "dark", base "LOGOKDM" gives "LOGOKDM_DARK", then
// "LOGOKDM"; with "default", files also get "LOGOKDM_darknight" last. The mask is not consulted
// for resources. `found` is cleared before base_name is read, so the two must not be the same
// string.
bool FindSkinImageFile(const QString& base_name, QString& found, bool as_file, unsigned type_mask) {
  found.clear();
  const QString variant = SkinVariantName();
  QStringList candidates;
  if (!variant.isEmpty()) candidates << base_name + QLatin1Char('_') + variant.toUpper();
  candidates << base_name;
  if (as_file && variant == QLatin1String("default")) candidates << base_name + QStringLiteral("_darknight");
  for (const QString& candidate : candidates) {
    if (as_file) {
      const QString path = candidate + QStringLiteral(".png");
      if (!platform::FileExists(path.toStdString())) continue;
      // A file of another kind does not end the search; the next candidate gets its turn.
      if (type_mask != 0 && (type_mask & ImageTypeBit(GetImageType(path))) == 0) continue;
      found = path;
      return true;
    }
    if (!FindRawDataResource(candidate).isEmpty()) {
      found = candidate;
      return true;
    }
  }
  return false;
}

TSkin::TSkin(const QString& work_dir, const QString& app_name) {
  host::LogTraceFmt("-> TSkin.Create('%s', '%s')", {work_dir.toStdString(), app_name.toStdString()});
  work_dir_ = work_dir.isEmpty() ? ProductFolder()
                                 : QString::fromStdString(platform::IncludeTrailingDelimiter(work_dir.toStdString()));
  // work_dir_ must be set by now, as FillSkinImage builds its paths from it. The result is not
  // kept: without a readable skin.ini the texts stay empty and the limit 0.
  LoadFromFile(work_dir_ + QStringLiteral("skin.ini"), app_name);
  host::LogTrace("<- TSkin.Create(...)");
}

TSkin::~TSkin() {
  host::LogTrace("-> TSkin.Destroy()");
  result_png_ = QImage();
  result_bitmap_ = QImage();
  skin_images_.clear();
  host::LogTrace("<- TSkin.Destroy()");
}

// Only the pictures come from `section`; the limit and the texts come from "General". A missing
// file gives false without an exception block in the log.
bool TSkin::LoadFromFile(const QString& file_name, const QString& section) {
  host::LogTraceFmt("-> TSkin.LoadFromFile('%s', '%s')", {file_name.toStdString(), section.toStdString()});
  bool result = platform::FileExists(file_name.toStdString());
  if (result) {
    try {
      const TSkinIni ini(file_name);
      // A file that exists but cannot be read (or is not a plain file of sane size) is
      // a failed load, not an empty skin.
      if (!ini.LoadError().isEmpty())
        throw Error(QStringLiteral("Cannot read '%1': %2").arg(file_name, ini.LoadError()).toStdString(),
                    "EIniFileException");
      auto general = [&](const char* ident) { return ini.ReadString(kGeneral, QString::fromLatin1(ident), QString()); };
      cleaning_limit_ = ini.ReadInteger(kGeneral, QStringLiteral("limit"), 0);
      // Starts at 1 because sitNone has no key. A type without a value keeps the entry it had.
      for (int i = 1; i < static_cast<int>(kSkinImageNames.size()); ++i) {
        const auto type = static_cast<TSkinImageType>(i);
        const QString value = ini.ReadString(section, SkinImageKey(type), QString());
        if (!value.isEmpty()) FillSkinImage(value, type);
      }
      product_name_ = general("ProductName");
      const QString custom = QString::fromStdString(host::stReadString("CustomerCare", "CustomProductName"));
      // A CustomProductName from the settings store wins over the skin's own ProductName.
      if (!custom.isEmpty()) product_name_ = lang::CustomNameWithMaker(custom);
      eula_folder_ = general("EULAFolder");
      company_name_ = general("CompanyName");
      company_name_lng_ = general("CompanyNameLng");
      cloud_app_name_ = general("CloudApp");
      company_city_ = general("CompanyCity");
      company_house_ = general("CompanyHouse");
      company_street_ = general("CompanyStreet");
      company_country_ = general("CompanyCountry");
      company_link_ = general("CompanyLink");
      support_email_ = general("SupportEmail");
      refer_ = general("refer");
    } catch (const std::exception& error) {
      host::LogException(&error, "TSkin.LoadFromFile");
      result = false;
    }
  }
  host::LogTraceFmt("<- TSkin.LoadFromFile(...)= %s", {result});
  return result;
}

bool TSkin::FillSkinImage(const QString& file_name, TSkinImageType type) {
  host::LogTraceFmt("-> TSkin.FillSkinImage('%s'): Boolean", {file_name.toStdString()});
  TSkinImage image;
  image.FileName = GetSkinsFolder() + file_name;
  image.ImageType = GetImageType(image.FileName);
  if (image.ImageType != TImageType::itJPG && image.ImageType != TImageType::itPng &&
      image.ImageType != TImageType::itBMP) {
    // A rejected file is stored as an empty entry, which replaces an earlier one and makes
    // IsImageTypeSkinned answer false.
    image = TSkinImage{};
  }
  skin_images_[type] = image;
  host::LogTraceFmt("<- TSkin.FillSkinImage(...) = %s", {true});
  return true;
}

bool TSkin::IsImageTypeSkinned(TSkinImageType type) const {
  const auto found = skin_images_.find(type);
  return found != skin_images_.end() && found->second.ImageType != TImageType::itNone;
}

// Each later source is tried only while nothing has loaded. sitTitleLogoKDM goes from its entered
// file to NTFC_TITLE_LOGO.png in the skins folder and then to the resource of that name;
// sitTileScan has only its entered file.
bool TSkin::LoadSkinImage(QImage* image, TSkinImageType type) {
  bool loaded = false;
  const auto entry = skin_images_.find(type);
  if (entry != skin_images_.end() &&
      (entry->second.ImageType == TImageType::itPng || entry->second.ImageType == TImageType::itBMP)) {
    loaded = LoadPng(entry->second.FileName, image);
  }
  // Types without a built-in name have no file or resource to fall back to.
  const QString builtin = SkinImageBuiltinName(type);
  if (builtin.isEmpty()) return loaded;
  QString found;
  const unsigned png_only = ImageTypeBit(TImageType::itPng);
  if (!loaded && FindSkinImageFile(GetSkinsFolder() + builtin, found, true, png_only)) loaded = LoadPng(found, image);
  if (!loaded && FindSkinImageFile(builtin, found, false, png_only)) loaded = LoadPngFromResource(found, image);
  return loaded;
}

bool TSkin::LoadSkinImage(TSkinImageType type, std::unique_ptr<QImage>& image) {
  // Replaces the caller's picture at once, so an earlier one is gone even when loading fails.
  image = std::make_unique<QImage>();
  if (LoadSkinImage(image.get(), type)) return true;
  image.reset();
  return false;
}

bool TSkin::LoadPng(const QString& name, QImage* dest) {
  if (!dest) return false;
  // A name with a path delimiter is taken as a whole path, as the recorded and found files are;
  // "logo" becomes "logo.png" in the skins folder.
  const QString path =
      name.contains(platform::kPathDelimiter) ? name : GetSkinsFolder() + name + QStringLiteral(".png");
  if (!platform::FileExists(path.toStdString())) return false;
  return LoadPngFile(path, dest,
                     QString::fromStdString(platform::FormatText("TSkin.LoadPng: '%s'", {path.toStdString()})));
}

bool TSkin::LoadPngFromResource(const QString& res_name, QImage* dest) {
  if (!dest) return false;
  const QString path = FindRawDataResource(res_name);
  if (path.isEmpty()) return false;
  return LoadPngFile(
      path, dest,
      QString::fromStdString(platform::FormatText("TSkin.LoadPngFromResource: '%s'", {res_name.toStdString()})));
}

// Works on local images, so dest changes only on success. The last try, the plain PNG resource,
// still helps when a variant's resource was found but did not decode, because the search in
// LoadSkinImage ends at the first name found.
bool TSkin::AssignImage(QImage* dest, TSkinImageType type) {
  if (!dest) return false;
  QImage image;
  bool got = LoadSkinImage(&image, type);
  const QString builtin = SkinImageBuiltinName(type);
  if (!got && !builtin.isEmpty()) {
    const QString bitmap = FindBitmapResource(builtin);
    QImage from_bitmap;
    if (!bitmap.isEmpty() && LoadPictureFile(bitmap, "BMP", &from_bitmap)) {
      *dest = from_bitmap;
      return true;
    }
    got = LoadPngFromResource(builtin, &image);
  }
  if (got) *dest = image;
  return got;
}

TSkin* GetSkin(bool no_create) {
  {
    std::lock_guard guard(Global().lock);
    if (Global().skin || no_create) return Global().skin.get();
  }
  // Called with the lock released, since CreateGlobalSkin takes the same mutex, which is not
  // recursive.
  return CreateGlobalSkin(QString(), kGeneral);
}

TSkin* CreateGlobalSkin(const QString& work_dir, const QString& app_name) {
  // The old skin goes first (its "TSkin.Destroy" lines come before the new skin's
  // "TSkin.Create"), outside the lock: its destructor writes trace lines.
  FreeGlobalSkin();
  // Built before the lock is taken, so reading skin.ini and the picture files does not hold up
  // other users of the global skin.
  auto skin = std::make_unique<TSkin>(work_dir, app_name);
  std::lock_guard guard(Global().lock);
  Global().skin = std::move(skin);
  // GlobalSkinBranding looks up the global skin at each call, so it may stay registered after
  // FreeGlobalSkin and then answers nothing.
  lang::SetSkinBrandingSource(&GlobalSkinBranding);
  return Global().skin.get();
}

void FreeGlobalSkin() {
  // Declared before the guard and so destroyed after it: the lock is free again when the skin's
  // destructor runs.
  std::unique_ptr<TSkin> old;
  std::lock_guard guard(Global().lock);
  old = std::move(Global().skin);
}

}  // namespace tolvex::style
