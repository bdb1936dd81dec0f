#include "storage/import/import_preview.h"

#include "storage/local/locations.h"
#include "storage/package/manifest.h"

std::vector<TPathRule> DefaultPathRules(const TManifest& manifest, const TLocations& loc) {
  return {TPathRule::Create(manifest.SourceHome, loc.Home)};
}

std::int32_t PreferredAccountIndex(const TManifest& manifest,
                                   const std::vector<TAccountDir>& accounts) {
  if (accounts.empty()) return -1;
  if (manifest.Sessions.empty()) return 0;
  const TManifestSession& first = *manifest.Sessions.front();
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (accounts[i].AccountId == first.AccountId && accounts[i].OrgId == first.OrgId)
      return static_cast<std::int32_t>(i);
  }
  return 0;
}

std::int32_t AccountToSelect(const std::vector<TAccountDir>& accounts,
                             std::string_view rememberedId, const TManifest* manifest) {
  if (!rememberedId.empty()) {
    for (std::size_t i = accounts.size(); i-- > 0;)
      if (accounts[i].Id() == rememberedId) return static_cast<std::int32_t>(i);
  }
  return manifest ? PreferredAccountIndex(*manifest, accounts) : -1;
}

bool ImportWritesSession(bool present, bool overwrite) { return overwrite || !present; }
