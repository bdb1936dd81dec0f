/*
 * Walks each data folder's sessions root two levels deep, account then organisation, and keeps the
 * files found there that match the metadata pattern. The number kept becomes the folder's session
 * count, which then orders the result.
 */
#include "storage/local/account_listing.h"

#include <algorithm>

#include "storage/files/fs.h"
#include "storage/local/locations.h"

namespace {

constexpr std::string_view kMetaPattern = "local_*.json";

}  // namespace

std::vector<TAccountListing> ListAccounts(const TLocations& loc) {
  std::vector<TAccountListing> accounts;
  for (const TAppTree& tree : loc.AppTrees()) {
    const std::string root = CombinePath(tree.Dir, kSessionsFolder);
    // The listings below require their folder to exist, so a data folder without a sessions root
    // is passed over here.
    if (!IsFolder(root)) continue;
    for (const auto& account : ListFolderEntries(root, {.MustExist = true})) {
      if (!account.IsFolder) continue;
      const std::string accountDir = CombinePath(root, account.Name);
      for (const auto& org : ListFolderEntries(accountDir, {.MustExist = true})) {
        if (!org.IsFolder) continue;
        TAccountListing listing;
        listing.Dir.AccountId = account.Name;
        listing.Dir.OrgId = org.Name;
        listing.Dir.Dir = CombinePath(accountDir, org.Name);
        listing.Dir.Edition = tree.Edition;
        for (auto& entry : ListFolderEntries(listing.Dir.Dir, {.MustExist = true}))
          if (!entry.IsFolder && MatchesPattern(entry.Name, kMetaPattern))
            listing.MetaFiles.push_back(std::move(entry));
        listing.Dir.SessionCount = static_cast<std::int32_t>(listing.MetaFiles.size());
        accounts.push_back(std::move(listing));
      }
    }
  }
  // Equal counts keep listing order: 2, 5, 2 becomes 5, 2, 2 with the first 2 still ahead.
  std::stable_sort(accounts.begin(), accounts.end(), [](const auto& a, const auto& b) {
    return a.Dir.SessionCount > b.Dir.SessionCount;
  });
  return accounts;
}
