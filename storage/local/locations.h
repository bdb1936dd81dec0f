#pragma once
// Where Claude keeps its data: the three base folders, resolved once from the environment,
// and the fixed folders derived from them. A plain value, copied freely and read by any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One account and organisation folder below the sessions root.
struct TAccountDir {
  std::string AccountId;  // name of the first-level folder
  std::string OrgId;      // name of the second-level folder
  std::string Dir;        // full path of the second-level folder, where the metadata files lie
  std::int32_t SessionCount = 0;  // files named like local_*.json directly in Dir when listed

  // AccountId + "/" + OrgId: the stable key of the folder.
  std::string Id() const;
  // "Konto 0f3c9a71… / Org a1b2… (12 Sitzungen)".
  std::string Caption() const;
};

// The sessions root's name below the application's folder; backups use it as well.
inline constexpr std::string_view kSessionsFolder = "claude-code-sessions";

struct TLocations {
  std::string AppDir;     // the desktop application's data folder
  std::string ConfigDir;  // Claude Code's configuration folder
  std::string Home;       // the user's home folder

  // Resolves the three folders from the environment; tests folders, never writes.
  static TLocations Current();

  // Pure text: computed whether or not the folder exists.
  std::string SessionsRoot() const;
  std::string ProjectsDir() const;
  std::string FileHistoryDir() const;
  std::string PromptHistoryFile() const;  // Claude Code's history.jsonl
  std::string BackupsDir() const;

  // Every account and organisation folder, most sessions first; none without a sessions root.
  std::vector<TAccountDir> AccountDirs() const;
};
