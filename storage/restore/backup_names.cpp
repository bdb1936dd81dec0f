/*
 * Checks and orders backup folder names and supplies the German texts for kinds and restore
 * results. Names are judged as text alone, without touching the disk. IsNewerBackup reads fixed
 * positions, so a name has to pass IsBackupFolderName first.
 */
#include <algorithm>
#include <cstdlib>

#include "base/text.h"
#include "storage/restore/restore.h"

namespace {

constexpr std::string_view kPrefix = "mappenzug-";

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool IsBackupFolderName(std::string_view name) {
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  // The length test comes first because name[8] and substr(9, 6) rely on those 15 characters.
  if (name.size() < 15 || !AllDigits(name.substr(0, 8)) || name[8] != '-' ||
      !AllDigits(name.substr(9, 6)))
    return false;
  name.remove_prefix(15);
  if (name.empty()) return true;
  // The second run of one second is "-2": no "-0", "-1" or leading zero.
  return name[0] == '-' && AllDigits(name.substr(1)) && name[1] != '0' && name != "-1";
}

bool IsNewerBackup(std::string_view a, std::string_view b) {
  const auto number = [](std::string_view name) {
    // Suffix digits start at 26, behind the dash. A name without a suffix counts as run 1, and
    // comparing numbers puts 10 above 9, which text order would reverse.
    return name.size() > 25 ? std::atoi(std::string(name.substr(26)).c_str()) : 1;
  };
  // Prefix (10) and time (15) make 25 characters; with digits of fixed width, text order is time
  // order.
  const std::string_view timeA = a.substr(0, 25), timeB = b.substr(0, 25);
  if (timeA != timeB) return timeA > timeB;
  return number(a) > number(b);
}

std::string_view BackupKindText(std::string_view kind) {
  if (kind == "import") return "Import";
  if (kind == "relink") return "Umhängen";
  if (kind == "copy") return "Kopie";
  if (kind == "restore") return "Wiederherstellung";
  return "–";
}

std::string RestoreSummaryText(std::size_t restored, std::size_t removed, std::size_t kept,
                               bool dryRun) {
  if (dryRun) {
    return "Die Wiederherstellung würde " + text::Files(restored) + " zurücklegen, " +
           text::Files(removed) + " entfernen und " + text::Files(kept) +
           " behalten. Es wurde nichts geschrieben.";
  }
  return "Wiederhergestellt: " + text::Files(restored) + " zurückgelegt, " + text::Files(removed) +
         " entfernt, " + text::Files(kept) + " behalten.";
}
