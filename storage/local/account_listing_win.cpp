#include "storage/local/account_listing.h"

#include <algorithm>

#include "storage/files/fs.h"
#include "storage/local/locations.h"

namespace {

constexpr std::string_view kMetaPattern = "local_*.json";

}  // namespace

std::vector<TAccountListing> ListAccounts(const TLocations& loc) {
  std::vector<TAccountListing> accounts;
  const std::string root = loc.SessionsRoot();
  if (!IsFolder(root)) return accounts;
  for (const auto& account : ListFolderEntries(root, {.MustExist = true})) {
    if (!account.IsFolder) continue;
    const std::string accountDir = CombinePath(root, account.Name);
    for (const auto& org : ListFolderEntries(accountDir, {.MustExist = true})) {
      if (!org.IsFolder) continue;
      TAccountListing listing;
      listing.Dir.AccountId = account.Name;
      listing.Dir.OrgId = org.Name;
      listing.Dir.Dir = CombinePath(accountDir, org.Name);
      for (auto& entry : ListFolderEntries(listing.Dir.Dir, {.MustExist = true}))
        if (!entry.IsFolder && MatchesPattern(entry.Name, kMetaPattern))
          listing.MetaFiles.push_back(std::move(entry));
      listing.Dir.SessionCount = static_cast<std::int32_t>(listing.MetaFiles.size());
      accounts.push_back(std::move(listing));
    }
  }
  std::stable_sort(accounts.begin(), accounts.end(), [](const auto& a, const auto& b) {
    return a.Dir.SessionCount > b.Dir.SessionCount;
  });
  return accounts;
}
