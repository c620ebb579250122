// The product's skin: branding names and branding pictures read from "skin.ini" and the
// "Skins/" folder of a working folder. Nothing in the program assigns a skin variant or
// creates the global skin unless asked; without a skin the built-in looks are used.
#pragma once

#include "ui/controls/style/image_type.h"

#include <QImage>
#include <QString>

#include <map>
#include <memory>

namespace tolvex::style {

enum class TSkinImageType {
  sitNone,
  sitLogoKDM,
  sitLogoProductKDM,
  sitAlertLogoKDM,
  sitTileProtection,
  sitTileScan,
  sitTileQuarantine,
  sitTileLogs,
  sitBoxShotKDM,
  sitTitleLogoKDM,
  sitKDMStartWin7,
  sitKDMStartWin8,
};

// The key of the type in the skin's section of "skin.ini"; empty for sitNone.
QString SkinImageKey(TSkinImageType type);
// The built-in picture name of the type; empty for the types that have none.
QString SkinImageBuiltinName(TSkinImageType type);

struct TSkinImage {
  QString FileName;
  TImageType ImageType = TImageType::itNone;
};
using TSkinImages = std::map<TSkinImageType, TSkinImage>;

// The skin variant name (process-wide, initially empty): the picture-name suffix tried first.
void SetSkinVariantName(const QString& name);
QString SkinVariantName();

// Looks for base + "_" + VARIANT, then base (and, for files with the variant "default",
// base + "_darknight"): as a file "<candidate>.png" whose kind is in `type_mask` (0 takes
// any), or as a built-in picture. `found` gets the file path or the resource name.
bool FindSkinImageFile(const QString& base_name, QString& found, bool as_file, unsigned type_mask);

class TSkin {
 public:
  // An empty work folder means the product folder. Reads "<work folder>skin.ini" with
  // `app_name` as the section of the pictures.
  TSkin(const QString& work_dir, const QString& app_name);
  ~TSkin();
  TSkin(const TSkin&) = delete;
  TSkin& operator=(const TSkin&) = delete;

  // Whether the file exists and could be read whole; values read before a failure stay.
  // A file that is not a plain file of sane size, or cannot be read, gives false and an
  // exception block in the log at "TSkin.LoadFromFile".
  bool LoadFromFile(const QString& file_name, const QString& section);
  // Enters a picture file (relative to the skins folder) for the type; a kind other than
  // JPEG, PNG or BMP enters no picture. Always true.
  bool FillSkinImage(const QString& file_name, TSkinImageType type);
  bool IsImageTypeSkinned(TSkinImageType type) const;

  // The type's picture: the entered file, else "<skins folder><built-in name>.png" (with
  // the variant tried first), else the built-in picture.
  bool LoadSkinImage(QImage* image, TSkinImageType type);
  // As above into a new image; null when nothing loaded.
  bool LoadSkinImage(TSkinImageType type, std::unique_ptr<QImage>& image);
  // A PNG file; a bare name means "<skins folder><name>.png". Failures are logged.
  bool LoadPng(const QString& name, QImage* dest);
  // A built-in PNG picture. Failures are logged.
  bool LoadPngFromResource(const QString& res_name, QImage* dest);
  // The type's picture into `dest`, falling back to the built-in bitmap or PNG of its
  // built-in name.
  bool AssignImage(QImage* dest, TSkinImageType type);

  QString GetSkinsFolder() const { return work_dir_ + QStringLiteral("Skins/"); }
  const QString& WorkDir() const { return work_dir_; }
  const TSkinImages& SkinImages() const { return skin_images_; }

  int CleaningLimit() const { return cleaning_limit_; }
  const QString& Refer() const { return refer_; }
  const QString& ProductName() const { return product_name_; }
  void SetProductName(const QString& v) { product_name_ = v; }
  const QString& EULAFolder() const { return eula_folder_; }
  void SetEULAFolder(const QString& v) { eula_folder_ = v; }
  const QString& CompanyName() const { return company_name_; }
  void SetCompanyName(const QString& v) { company_name_ = v; }
  const QString& CompanyNameLng() const { return company_name_lng_; }
  void SetCompanyNameLng(const QString& v) { company_name_lng_ = v; }
  const QString& CloudAppName() const { return cloud_app_name_; }
  void SetCloudAppName(const QString& v) { cloud_app_name_ = v; }
  const QString& CompanyCity() const { return company_city_; }
  void SetCompanyCity(const QString& v) { company_city_ = v; }
  const QString& CompanyHouse() const { return company_house_; }
  void SetCompanyHouse(const QString& v) { company_house_ = v; }
  const QString& CompanyStreet() const { return company_street_; }
  void SetCompanyStreet(const QString& v) { company_street_ = v; }
  const QString& CompanyCountry() const { return company_country_; }
  void SetCompanyCountry(const QString& v) { company_country_ = v; }
  const QString& CompanyLink() const { return company_link_; }
  void SetCompanyLink(const QString& v) { company_link_ = v; }
  const QString& SupportEmail() const { return support_email_; }
  void SetSupportEmail(const QString& v) { support_email_ = v; }

 private:
  QString work_dir_;
  QImage result_bitmap_;
  QImage result_png_;
  TSkinImages skin_images_;
  int cleaning_limit_ = 0;
  QString product_name_;
  QString eula_folder_;
  QString company_name_;
  QString company_name_lng_;
  QString cloud_app_name_;
  QString company_city_;
  QString company_house_;
  QString company_street_;
  QString company_country_;
  QString company_link_;
  QString refer_;
  QString support_email_;
};

// The global skin; with `no_create` false a missing one is created first for the
// product folder and the section "General".
TSkin* GetSkin(bool no_create);
// Replaces the global skin by a new one; the old one is freed before the new one is made.
TSkin* CreateGlobalSkin(const QString& work_dir, const QString& app_name);
// Frees the global skin (shutdown).
void FreeGlobalSkin();

}  // namespace tolvex::style
