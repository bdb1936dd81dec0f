#pragma once
// The account and organisation folders below the sessions root with the metadata files they
// hold: what the account list and the catalogue's scan both read.
#include <vector>

#include "storage/files/fs.h"
#include "storage/local/locations.h"

struct TAccountListing {
  TAccountDir Dir;
  std::vector<TFolderEntry> MetaFiles;  // in listing order, with their listed sizes
};

// Every account and organisation folder of every data folder (TLocations.AppTrees), each
// marked with its folder's edition, most sessions first; none without a sessions root.
// A folder that vanishes while it is listed fails with the listing's message.
std::vector<TAccountListing> ListAccounts(const TLocations& loc);
