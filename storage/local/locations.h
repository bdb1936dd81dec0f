#pragma once
// Where Claude keeps its data: the three base folders, resolved once from the environment,
// and the fixed folders derived from them. A plain value, copied freely and read by any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Which edition of the desktop application a data folder belongs to. Named only when both
// editions' folders hold sessions; with one folder there is nothing to tell apart.
enum class TEdition { Unnamed, Classic, Store };

// "Store-App" or "klassische App"; empty for an unnamed edition.
std::string_view EditionName(TEdition edition);

// One account and organisation folder below the sessions root.
struct TAccountDir {
  std::string AccountId;  // name of the first-level folder
  std::string OrgId;      // name of the second-level folder
  std::string Dir;        // full path of the second-level folder, where the metadata files lie
  std::int32_t SessionCount = 0;  // files named like local_*.json directly in Dir when listed
  TEdition Edition = TEdition::Unnamed;  // whose sessions root Dir lies in

  // AccountId + "/" + OrgId: the stable key of the folder; with a named edition prefixed by
  // "classic:" or "store:", since one login has the same folders in both editions' trees.
  std::string Id() const;
  // "Konto 0f3c9a71… / Org a1b2… (12 Sitzungen)", with a named edition
  // "Konto 0f3c9a71… / Org a1b2… (12 Sitzungen, Store-App)".
  std::string Caption() const;
};

// The sessions root's name below the application's folder; backups use it as well.
inline constexpr std::string_view kSessionsFolder = "claude-code-sessions";

// One desktop data folder and the edition it belongs to.
struct TAppTree {
  std::string Dir;
  TEdition Edition = TEdition::Unnamed;
};

struct TLocations {
  std::string AppDir;     // the desktop application's data folder
  std::string ConfigDir;  // Claude Code's configuration folder
  std::string Home;       // the user's home folder
  // The Store edition's data folder when AppDir is the classic one and both hold sessions;
  // empty otherwise.
  std::string StoreAppDir;
  // The edition whose accounts an import proposes when both folders hold sessions.
  TEdition InstalledEdition = TEdition::Unnamed;

  // Resolves the three folders from the environment; tests folders, never writes.
  static TLocations Current();

  // The data folders whose accounts are listed: AppDir alone and unnamed, or with StoreAppDir
  // the classic and the Store edition's folders, in this order.
  std::vector<TAppTree> AppTrees() const;

  // Pure text: computed whether or not the folder exists. AppDir's sessions root.
  std::string SessionsRoot() const;
  // Where sessions are looked for, as messages name it: the sessions root of every data folder,
  // two joined by " und ", so that a message never names the classic folder alone when the
  // Store edition's is read too.
  std::string SessionsRootsText() const;
  std::string ProjectsDir() const;
  std::string FileHistoryDir() const;
  // What Claude Code keeps beside a session (session_files.h): plans, task lists, to-do lists.
  std::string PlansDir() const;
  std::string TasksDir() const;
  std::string TodosDir() const;
  std::string PromptHistoryFile() const;  // Claude Code's history.jsonl
  std::string BackupsDir() const;

  // Every account and organisation folder, most sessions first; none without a sessions root.
  std::vector<TAccountDir> AccountDirs() const;
};
