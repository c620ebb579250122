#include "lang/skin_branding.h"

#include <atomic>

namespace tolvex::lang {

namespace {
std::atomic<SkinBrandingSource> g_source{nullptr};
}

void SetSkinBrandingSource(SkinBrandingSource source) { g_source.store(source); }

std::optional<SkinBranding> CurrentSkinBranding() {
  const SkinBrandingSource source = g_source.load();
  return source ? source() : std::nullopt;
}

}  // namespace tolvex::lang
