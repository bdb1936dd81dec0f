#pragma once
// What an import would do, before anything is written: for every session of an opened package
// its working folder on this computer, whether that folder exists and whether the chosen
// account already holds the session. Also the first rule and the account that the import
// proposes when a package is opened.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "paths/path_mapper.h"
#include "storage/local/locations.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"

struct TImportPreview {
  // Owned by the package's manifest: valid only while the package stays open.
  const TManifestSession* Session = nullptr;
  std::string NewCwd;
  bool CwdExists = false;
  bool AlreadyPresent = false;
};

// One rule: the source computer's home folder onto this user's home folder. Proposed even when
// it is empty or maps a folder onto itself; the mapper drops such a rule.
std::vector<TPathRule> DefaultPathRules(const TManifest& manifest, const TLocations& loc);

// The account of the manifest's first session (account and organisation compared exactly),
// else the first account; -1 when there is no account at all. With a named installed edition
// only that edition's accounts are candidates, as long as it has any: the other edition's
// sidebar is not the one the user sees.
std::int32_t PreferredAccountIndex(const TManifest& manifest,
                                   const std::vector<TAccountDir>& accounts,
                                   TEdition installed = TEdition::Unnamed);

// The account to select, for the window and the command line alike: the last one whose Id is
// rememberedId; else, with a package open, the one PreferredAccountIndex proposes for it; -1
// for none.
std::int32_t AccountToSelect(const std::vector<TAccountDir>& accounts,
                             std::string_view rememberedId, const TManifest* manifest,
                             TEdition installed = TEdition::Unnamed);

// Whether the account folder holds the session's metadata file: the test that decides both the
// preview's status and whether the import skips a session.
bool SessionPresent(const TAccountDir& account, const TManifestSession& session);

// Whether an import writes a session it was asked for: a new one always, a present one only
// when overwriting. The one rule behind the preview's selection (the dry run's "selected") and
// the import's skipping, so that the two never disagree.
bool ImportWritesSession(bool present, bool overwrite);

// One row per manifest session, in manifest order. Reads the manifest and the local folders
// only. Without an account no session counts as present.
std::vector<TImportPreview> BuildImportPreview(const TImportPackage& package,
                                               const TPathMapper& mapper,
                                               const std::optional<TAccountDir>& account);
