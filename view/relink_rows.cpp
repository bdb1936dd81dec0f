/*
 * Words a relink's plan and result, and finds the working folders that are gone. RelinkMovesText
 * fills the last cell of RelinkColumnTexts, and RelinkDoneText opens the result of a run that was
 * not stopped. MissingWorkingFolders leaves the questions whether a folder exists and which
 * spellings are equal to its two callbacks.
 */
#include "view/relink_rows.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "base/nfc.h"
#include "base/text.h"
#include "paths/rule_target.h"
#include "storage/local/catalogue.h"
#include "storage/relink/relink.h"
#include "view/import_rows.h"

std::string RelinkMovesText(const TRelinkSession& item) {
  std::string text;
  // OldKeys and NewKeys run in parallel, so NewKeys needs at least as many entries. Old keys a, b
  // with new keys a, c give "b → c".
  for (std::size_t i = 0; i < item.OldKeys.size(); ++i) {
    if (item.OldKeys[i] == item.NewKeys[i]) continue;
    if (!text.empty()) text += ", ";
    text += item.OldKeys[i] + " → " + item.NewKeys[i];
  }
  return text.empty() ? "–" : text;
}

std::array<std::string, 4> RelinkColumnTexts(const TRelinkSession& item) {
  // The order must match kRelinkColumns. Session is dereferenced and has to be set.
  return {item.Session->Title, item.Session->Cwd, FolderText(item.NewCwd, item.NewCwdExists),
          RelinkMovesText(item)};
}

std::string RelinkCountText(std::size_t count) {
  return text::Sessions(count) + (count == 1 ? " würde umgehängt." : " würden umgehängt.");
}

std::string RelinkDoneText(const TRelinkPlan& plan, const TRelinkResult& result) {
  return text::Format(
      "%s umgehängt: %s → %s",
      {text::Sessions(static_cast<std::uint64_t>(result.Relinked)), plan.From, plan.To});
}

std::string RelinkResultText(const TRelinkPlan& plan, const TRelinkResult& result) {
  std::string out =
      result.Stopped ? text::Format("Umhängen abgebrochen: %d von %s umgehängt (%s → %s).\r\n",
                                    {text::FormatCount(static_cast<std::uint64_t>(result.Relinked)),
                                     text::Sessions(static_cast<std::uint64_t>(result.Chosen)),
                                     plan.From, plan.To})
                     : RelinkDoneText(plan, result) + "\r\n";
  // Files that were merely kept also call for this line; it is left out only when both counts are
  // 0.
  if (result.MemoryFiles + result.MemoryKept > 0)
    out += MemoryResultText(result.MemoryFiles, result.MemoryKept) + "\r\n";
  for (const std::string& folder : result.MemoryLeft)
    out += "Altes Memory bleibt erhalten: " + folder + "\r\n";
  if (!result.BackupDir.empty()) out += std::string(kBackupLinePrefix) + result.BackupDir + "\r\n";
  if (result.Stopped) out += std::string(kRelinkIncompleteText) + "\r\n";
  return out;
}

std::vector<std::string> MissingWorkingFolders(const TSessionList& sessions,
                                               const TFolderExists& exists, const TFolderKey& key) {
  // Borrowed pointers, valid while sessions is unchanged; each entry must be non-null, as the sort
  // reads through it.
  std::vector<const TLocalSession*> newestFirst;
  for (const auto& s : sessions) newestFirst.push_back(s.get());
  // The order decides both the result's order and which spelling of a folder is kept, as the first
  // one seen wins. Being stable, the sort leaves sessions with equal activity in list order.
  std::stable_sort(newestFirst.begin(), newestFirst.end(),
                   [](const TLocalSession* a, const TLocalSession* b) {
                     return a->LastActivity > b->LastActivity;
                   });
  std::vector<std::string> folders;
  std::set<std::string> seen;
  for (const TLocalSession* s : newestFirst) {
    if (!IsFullWindowsFolder(s->Cwd)) continue;
    // Trimmed before the key is made, so that a folder with and without a closing separator counts
    // once.
    std::string folder = WithoutTrailingSeparators(s->Cwd);
    // A Mac writes the folder's name decomposed, this computer composed: one folder either way.
    std::string spelling = text::ToNfc(folder);
    // Only the key's copy is changed; the existence check and the result use the folder as the
    // session spells it.
    std::replace(spelling.begin(), spelling.end(), '/', '\\');
    // Entered before exists is asked, so a folder shared by many sessions is checked for the first
    // of them only, whether it turns out to exist or not.
    if (!seen.insert(key(spelling)).second) continue;
    if (exists(folder)) continue;
    // The composed spelling is the one a folder made on this computer has.
    if (!text::IsNfc(folder) && exists(text::ToNfc(folder))) continue;
    folders.push_back(std::move(folder));
  }
  return folders;
}
