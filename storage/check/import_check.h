#pragma once
// What an import of a package's sessions would refuse, found without writing anything, so that
// checking a package, a dry run and the import itself say the same.
//
// The chief header of storage/check, what the import needs of a package (with
// session_rewrite.h, and TImportPackage::Verify, which applies both): it includes base/,
// paths/ and storage/package.
#include <set>
#include <string>
#include <vector>

#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"

// Adds the keys of the memory projects that belong to the transcript: its own project's and,
// for a working folder in a repository, that of the repository's root.
void InsertMemoryKeys(const TManifestTranscript& t, std::set<std::string>& keys);

// A name that an import of the sessions would turn into part of a local path and that is not
// plain: an id in manifest.json (session, transcript, file-history, a plan's slug, a to-do
// list's file name, which must also be one of its transcript's), or an entry name below a
// session's prefixes.
struct TRefusedName {
  std::string Name;
  bool IsEntry = false;
};
// In the order in which the import checks them; the memory of the sessions' projects with
// memory on, the file history with history on.
std::vector<TRefusedName> FindRefusedNames(const TImportPackage& pkg,
                                           const std::vector<const TManifestSession*>& sessions,
                                           bool history, bool memory);
// "Ungültiger Name in manifest.json: „ID“." or "Ungültiger Eintrag in der ZIP-Datei: NAME".
std::string RefusedNameText(const TRefusedName& refused);
// Everything an import of the sessions would refuse, one German text each: refused names, and
// metadata entries that are damaged or no JSON object (the import stops at such a session).
// Entries in knownDamaged are not read again.
std::vector<std::string> FindImportProblems(TImportPackage& pkg,
                                            const std::vector<const TManifestSession*>& sessions,
                                            bool history, bool memory,
                                            const std::set<std::string>& knownDamaged = {});
