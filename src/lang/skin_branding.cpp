/*
 * Holds the process-wide function pointer that supplies the skin's names, and appends the maker's
 * name to custom product names.
 */
#include "lang/skin_branding.h"

#include <atomic>

namespace tolvex::lang {

namespace {
std::atomic<SkinBrandingSource> g_source{nullptr};
}

QString CustomNameWithMaker(const QString& custom) {
  const QString maker = QString::fromUtf16(kMakerName);
  return custom.contains(maker, Qt::CaseInsensitive) ? custom : custom + u'/' + maker;
}

void SetSkinBrandingSource(SkinBrandingSource source) { g_source.store(source); }

std::optional<SkinBranding> CurrentSkinBranding() {
  // Loaded once, so the pointer tested is also the one called.
  const SkinBrandingSource source = g_source.load();
  return source ? source() : std::nullopt;
}

}  // namespace tolvex::lang
