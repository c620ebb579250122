// The branding names of the shared skin object, for the language manager's placeholders.
// The skin unit sits above this library, so it registers a source here when it creates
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

// Replaces the source (null: no skin). Any thread may call this.
void SetSkinBrandingSource(SkinBrandingSource source);
std::optional<SkinBranding> CurrentSkinBranding();

}  // namespace tolvex::lang
