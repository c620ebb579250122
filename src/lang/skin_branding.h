// The branding names of the shared skin object, for the language manager's placeholders.
// The skin reader (ui/controls/style) sits above this library, so it registers a source here when it creates
// the shared skin; without one there is no skin.
#pragma once

#include <QString>

#include <optional>

namespace tolvex::lang {

struct SkinBranding {
  QString product_name;
  QString company_name_lng;
  QString support_email;
  QString cloud_app_name;
};

// Answers the shared skin's names, or nothing while no skin object exists.
using SkinBrandingSource = std::optional<SkinBranding> (*)();

// The maker's name where no skin gives another.
inline constexpr char16_t kMakerName[] = u"Norvalis";

// A custom product name as shown beside the maker: kept when it already names the maker
// (any letter case), else followed by "/" and the maker's name.
QString CustomNameWithMaker(const QString& custom);

// Replaces the source (null: no skin). Any thread may call this.
void SetSkinBrandingSource(SkinBrandingSource source);
std::optional<SkinBranding> CurrentSkinBranding();

}  // namespace tolvex::lang
