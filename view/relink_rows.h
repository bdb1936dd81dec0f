#pragma once
// What the relink tab and `mappenzug-cli relink` show: the folders offered as old ones, the
// texts of a planned session's row, the count line and the result of a run. The window and the
// command line take all of these from here.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/local/catalogue.h"
#include "storage/relink/relink.h"

// The dry run's table columns; the window's list shows the first kRelinkListColumns of them
// (the project folders' names are the program's business, the folders are the user's).
inline constexpr std::array<std::string_view, 4> kRelinkColumns = {"Titel", "Alter Ordner",
                                                                   "Neuer Ordner", "Projektordner"};
inline constexpr std::size_t kRelinkListColumns = 3;

// What moves where: "alt → neu" per transcript whose project folder changes, "–" for none.
std::string RelinkMovesText(const TRelinkSession& item);

// The texts of a planned session under kRelinkColumns: title, old folder, the new folder with
// the import's mark when it does not exist (FolderText), the project folders that change.
std::array<std::string, 4> RelinkColumnTexts(const TRelinkSession& item);

// "%d Sitzungen würden umgehängt.", with the singular for one.
std::string RelinkCountText(std::size_t count);

// "%d Sitzungen umgehängt: OLD → NEW": what a whole run did, the first line of its result and
// the status line after it (where the new plan would only say that nothing is left to move).
std::string RelinkDoneText(const TRelinkPlan& plan, const TRelinkResult& result);

// RelinkDoneText, the memory merged, the old memory folders left and the
// backup folder, one line each, every line ending in CR LF. A run stopped by "Abbrechen" begins
// with how many of how many it moved and ends with kRelinkIncompleteText.
std::string RelinkResultText(const TRelinkPlan& plan, const TRelinkResult& result);

// Whether a folder exists on this computer.
using TFolderExists = std::function<bool(const std::string& folder)>;
// Equal for two spellings of one folder ("\" for "/" already put in, letters composed), as the
// system compares them.
using TFolderKey = std::function<std::string(std::string_view folder)>;

// The working folders of the sessions that no longer exist, to offer as the old folder of a
// relink: each once (the spelling of its most recently active session; a name spelled
// decomposed and composed is one folder), most recently active first, trailing separators left
// out. Only full folders of this system (C:\..., \\server\...) count: a Mac session's folder is
// no folder to move here. exists is asked once per folder, and for a decomposed spelling once
// more for the composed one: a folder that exists in either is not missing.
std::vector<std::string> MissingWorkingFolders(const TSessionList& sessions,
                                               const TFolderExists& exists, const TFolderKey& key);
