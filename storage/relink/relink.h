#pragma once
// Re-linking sessions after their project folder moved on this computer: every local session
// whose working folder is the old folder or lies below it is written again as an import with
// the rule old → new would write it (metadata, transcripts and companion files rewritten,
// transcripts under the new project keys, memory merged), and the copies under the old keys
// are backed up and removed. It is an export of those sessions into a temporary package and an
// import of it with that rule, so every rule, backup and safeguard of the two applies.
//
// storage/relink is the top storage library: it may include every other one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/progress.h"
#include "storage/import/import.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"

struct TRelinkSession {
  const TLocalSession* Session = nullptr;
  std::string NewCwd;
  bool NewCwdExists = false;
  std::vector<std::string> OldKeys;  // per transcript: the project folder that holds it now
  std::vector<std::string> NewKeys;  // per transcript: the one it moves to
};

struct TRelinkPlan {
  std::string From;
  std::string To;
  std::vector<TRelinkSession> Sessions;  // in list order
  // Per transcript id, the project folders below the old folder that hold a copy now: where
  // the catalogue found it, and the key of its project path under the old folder (which
  // differ when a run that ended early left both the old and the new copy). Copies in other
  // projects' folders are not the user's to lose, nor is a copy that a session staying where
  // it is reads (of another account, or working outside the old folder): that transcript is
  // copied, not moved.
  TTranscriptCopies OldCopies;
};

// What PlanRelink refuses, with the folders (new, then old) or the session id put in.
inline constexpr std::string_view kRelinkNotFullPathText =
    "Der neue Ordner %s ist kein vollständiger Pfad.";
inline constexpr std::string_view kRelinkSameFolderText =
    "Alter und neuer Ordner sind derselbe Ordner: %s und %s.";
inline constexpr std::string_view kRelinkInsideOldText =
    "Der neue Ordner %s liegt im alten Ordner %s.";
inline constexpr std::string_view kRelinkNothingBelowText =
    "Keine Sitzung arbeitet in %s oder darunter.";
inline constexpr std::string_view kRelinkInTwoAccountsText =
    "Die Sitzung %s liegt in mehreren Konto-Ordnern; sie lässt sich nur je Konto-Ordner umhängen "
    "(--account).";

// The sessions to move, from the catalogue's list; accountId, when not empty, restricts them to
// that account folder (its Id). from and to are full paths. Throws kRelinkNotFullPathText,
// kRelinkSameFolderText, kRelinkInsideOldText, kRelinkNothingBelowText and, for one session id
// in two account folders, kRelinkInTwoAccountsText.
TRelinkPlan PlanRelink(const TSessionList& sessions, std::string_view from, std::string_view to,
                       std::string_view accountId, const TLocations& loc);

struct TRelinkResult {
  int Chosen = 0;  // the sessions planned
  int Relinked = 0;
  std::int32_t MemoryFiles = 0;  // written into the new keys' memory folders
  std::int32_t MemoryKept = 0;   // a file of that name was there already and stayed
  // The memory folders under the old keys, which stay as they were.
  std::vector<std::string> MemoryLeft;
  std::string BackupDir;  // one for the whole run; empty when nothing had to be backed up
  // Asked to stop while sessions were written: the ones counted are moved, the rest are not,
  // and the same relink again moves them (kRelinkIncompleteText).
  bool Stopped = false;
};

// Moves the planned sessions, of every account folder, in one run: one temporary package, one
// import, one backup folder, progress counted over all of them. Raises TError; a run that ends
// early leaves every file old or new, and running the same relink again completes it, which a
// failure's message then says (kRelinkIncompleteText on a line of its own). A stop request
// while the temporary package is written raises TJobStopped (kRelinkStoppedText), with
// nothing changed; later, the run stops before the next session (TRelinkResult::Stopped).
// It holds the run lock (TRunLock) from before the export to the end: while another run holds
// it, the relink is refused at once with nothing changed.
TRelinkResult Relink(const TRelinkPlan& plan, const TLocations& loc, const TJobProgress& progress);

inline constexpr std::string_view kRelinkStoppedText =
    "Umhängen abgebrochen. Es wurde nichts geändert.";
inline constexpr std::string_view kRelinkIncompleteText =
    "Das Umhängen ist nicht abgeschlossen. Dasselbe Umhängen noch einmal schließt es ab.";
