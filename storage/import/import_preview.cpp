/*
 * Works on the manifest and account list passed in and touches no files. The account chooser tries
 * the remembered id first and falls back to the manifest's proposal. Both account functions return
 * a position in the caller's full list, so the list must not be reordered before the index is
 * used.
 */
#include "storage/import/import_preview.h"

#include <algorithm>

#include "storage/local/locations.h"
#include "storage/package/manifest.h"

std::vector<TPathRule> DefaultPathRules(const TManifest& manifest, const TLocations& loc) {
  return {TPathRule::Create(manifest.SourceHome, loc.Home)};
}

std::int32_t PreferredAccountIndex(const TManifest& manifest,
                                   const std::vector<TAccountDir>& accounts, TEdition installed) {
  // Narrowing needs at least one match, so the filter never empties a non-empty list.
  const bool narrowed = installed != TEdition::Unnamed &&
                        std::any_of(accounts.begin(), accounts.end(),
                                    [&](const TAccountDir& a) { return a.Edition == installed; });
  const auto candidate = [&](const TAccountDir& a) { return !narrowed || a.Edition == installed; };
  std::int32_t first = -1;
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (!candidate(accounts[i])) continue;
    // With editions A, B, B and B installed, the fallback is 1, not 0.
    if (first < 0) first = static_cast<std::int32_t>(i);
    // Must precede front(), which is undefined on an empty vector.
    if (manifest.Sessions.empty()) break;
    const TManifestSession& session = *manifest.Sessions.front();
    if (accounts[i].AccountId == session.AccountId && accounts[i].OrgId == session.OrgId)
      return static_cast<std::int32_t>(i);
  }
  return first;
}

std::int32_t AccountToSelect(const std::vector<TAccountDir>& accounts,
                             std::string_view rememberedId, const TManifest* manifest,
                             TEdition installed) {
  if (!rememberedId.empty()) {
    // Testing before decrementing lets the unsigned index reach 0 and skips an empty list. The
    // installed edition plays no part here.
    for (std::size_t i = accounts.size(); i-- > 0;)
      if (accounts[i].Id() == rememberedId) return static_cast<std::int32_t>(i);
  }
  return manifest ? PreferredAccountIndex(*manifest, accounts, installed) : -1;
}

bool ImportWritesSession(bool present, bool overwrite) { return overwrite || !present; }
