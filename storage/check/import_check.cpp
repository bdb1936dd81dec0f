/*
 * Collects what would stop an import of the given sessions, as a list of texts instead of an
 * exception at the first problem. Names from the manifest and the package's entry list are tested
 * first; then each session's metadata entry is read and put through the same JSON rewriting, with
 * the result thrown away. Nothing is written, and a problem in one session does not keep the next
 * from being checked.
 */
#include "storage/check/import_check.h"

#include "base/error.h"
#include "base/text.h"
#include "paths/path_mapper.h"
#include "storage/check/session_rewrite.h"
#include "storage/local/session_files.h"
#include "storage/package/entry_names.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"

namespace {

const std::string kInvalidNameText = "Ungültiger Name in manifest.json: „%s“.";

}  // namespace

void InsertMemoryKeys(const TManifestTranscript& t, std::set<std::string>& keys) {
  keys.insert(t.ProjectKey);
  // The field may be empty, and an empty key must not enter the set; one equal to ProjectKey adds
  // nothing.
  if (!t.MemoryProjectKey.empty()) keys.insert(t.MemoryProjectKey);
}

// Results follow the manifest session by session, with memory entries last. A name met twice, such
// as a plan slug shared by two transcripts, is listed twice.
std::vector<TRefusedName> FindRefusedNames(const TImportPackage& pkg,
                                           const std::vector<const TManifestSession*>& sessions,
                                           bool history, bool memory) {
  std::vector<TRefusedName> refused;
  const auto checkId = [&](const std::string& id) {
    if (!IsPlainName(id)) refused.push_back({id, false});
  };
  const auto checkEntriesUnder = [&](const std::string& prefix) {
    for (const auto& name : pkg.EntriesUnder(prefix)) {
      // Only the part below the prefix is tested here; the ids are tested on their own by checkId.
      if (!IsPlainRelativeName(std::string_view(name).substr(prefix.size())))
        refused.push_back({name, true});
    }
  };
  std::set<std::string> projectKeys;
  for (const TManifestSession* s : sessions) {
    checkId(s->SessionId);
    for (const auto& t : s->Transcripts) {
      checkId(t.CliSessionId);
      checkEntriesUnder(TranscriptFolderPrefix(t.ProjectKey, t.CliSessionId));
      InsertMemoryKeys(t, projectKeys);
      for (const auto& slug : t.Plans) checkId(slug);
      if (t.HasTasks) checkEntriesUnder(TasksPrefix(t.CliSessionId));
      // Only the transcript's own to-do lists: another name could replace another session's.
      for (const auto& name : t.Todos) {
        if (!IsPlainName(name) || !IsTodoFileOf(name, t.CliSessionId))
          refused.push_back({name, false});
      }
    }
    if (!history) continue;
    for (const auto& h : s->FileHistory) {
      checkId(h);
      checkEntriesUnder(HistoryPrefix(h));
    }
  }
  if (!memory) return refused;
  // The loop above had to gather the keys of all the sessions first; memory of projects that none
  // of them uses is passed over.
  for (const auto& m : pkg.Manifest().Memories) {
    if (projectKeys.contains(m.ProjectKey)) checkEntriesUnder(MemoryPrefix(m.ProjectKey));
  }
  return refused;
}

std::string RefusedNameText(const TRefusedName& refused) {
  return refused.IsEntry ? InvalidEntryText(refused.Name)
                         : text::Format(kInvalidNameText, {text::Visible(refused.Name)});
}

std::vector<std::string> FindImportProblems(TImportPackage& pkg,
                                            const std::vector<const TManifestSession*>& sessions,
                                            bool history, bool memory,
                                            const std::set<std::string>& knownDamaged) {
  std::vector<std::string> problems;
  for (const auto& refused : FindRefusedNames(pkg, sessions, history, memory))
    problems.push_back(RefusedNameText(refused));
  // The import reads each session's metadata as JSON when the session's turn comes.
  const TPathMapper unchanged({}, {.SourceWindows = pkg.Manifest().SourceWindows()});
  for (const TManifestSession* s : sessions) {
    const std::string entry = SessionEntryName(s->SessionId);
    // An id that is not plain is already in the list from FindRefusedNames, and Verify has already
    // reported the entries it passes as damaged. An absent entry adds no problem here.
    if (!IsPlainName(s->SessionId) || !pkg.HasEntry(entry) || knownDamaged.contains(entry))
      continue;
    std::string metadata;
    try {
      metadata = pkg.ReadEntry(entry);
    } catch (const TError& e) {
      problems.push_back(e.what());
      // Without text there is nothing to parse, so the session gets this one problem and not a
      // second about its JSON.
      continue;
    }
    try {
      // Called only for what it throws. The mapper has no rules, so every path maps to itself and
      // a failure comes from the metadata, not from a mapping.
      RewriteSessionJson(metadata, unchanged);
    } catch (const TError& e) {
      problems.push_back(text::Format("Eintrag „%s“: %s", {entry, e.what()}));
    }
  }
  return problems;
}
