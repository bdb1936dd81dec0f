#pragma once
// Claude Code's prompt history, "history.jsonl" in its configuration folder: one JSON object a
// line ("display", "pastedContents", "timestamp" in ms, "project" the working folder, and in
// newer versions "sessionId"), which Up and Ctrl+R recall per folder. These rules need no file
// access: which lines belong to a session, and how lines from a package join this computer's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TPathMapper;

// What a session is known by to its history lines.
struct THistorySession {
  std::vector<std::string> CliSessionIds;  // its transcripts' ids
  std::string Cwd;                         // its working folder
  std::int64_t CreatedAt = 0;              // ms since 1970 UTC; 0 when unknown
  std::int64_t LastActivity = 0;           // ms since 1970 UTC; 0 when unknown
};

// The history file's lines (a CR before each LF and a last line without LF taken alike,
// empty lines left out).
std::vector<std::string_view> HistoryLines(std::string_view text);

// Whether a line belongs to the session: by its "sessionId" when it has one, else (older
// lines) by a "project" equal to the session's working folder (letter case aside, as Windows
// names folders) and a "timestamp" inside the session's life.
bool HistoryLineBelongsTo(std::string_view line, const THistorySession& session);

// The line with its "project" mapped as a whole path, as the import maps a session's working
// folder; the line unchanged when it has none or no rule maps it.
std::string MapHistoryLine(std::string_view line, const TPathMapper& mapper);

// The existing file with the added lines merged in: the existing lines stay as they are, in
// their order; each added line goes after the last line that is not later than it, unless a
// line of the same time, text and project is there already. added counts the lines taken;
// taken, when given, receives them in the order they went in.
std::string MergeHistory(std::string_view existing, const std::vector<std::string>& lines,
                         std::int32_t& added, std::vector<std::string>* taken = nullptr);

// The file without lines: each of them taken out once, its last occurrence, as a run that
// merged them in is taken back; lines not found are passed over. The rest stays as it is.
std::string WithoutLines(std::string_view existing, const std::vector<std::string>& lines);
