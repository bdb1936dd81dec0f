// The rules that make paths into the source's project folders name this computer's project
// folders, together with the user's rules in one mapper, as the import builds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "paths/path_mapper.h"
#include "paths/project_key.h"
#include "storage/import/project_folder_rules.h"
#include "storage/package/manifest.h"

namespace {

// Fills manifests in memory and checks which paths come out of a mapper that holds the user's
// rules and the project folder rules. The first two tests go through ImportMapper and compare row
// by row; the last calls ProjectFolderRules directly and expects nothing back. This constant is
// the target's projects folder, and the user's home rules must lead to the same home, so that a
// path no project rule matches can still land below it.
const std::string kProjects = "C:\\Users\\jürgen\\.claude\\projects";

// The key serves as the transcript's folder name and as part of both ids; session and transcript
// share one path.
void AddSession(TManifest& m, const std::string& key, const std::string& path) {
  auto s = std::make_unique<TManifestSession>();
  s->SessionId = "local_" + key;
  s->Cwd = path;
  s->Transcripts.push_back({"t-" + key, key, path, true});
  m.Sessions.push_back(std::move(s));
}

// The import's mapper: the user's rules, then one per project folder, keyed by the mapped path.
TPathMapper ImportMapper(const TManifest& m, const std::vector<TPathRule>& user,
                         std::vector<std::string>* asked = nullptr) {
  // Holds the user's rules alone, because the new key has to come from the mapped path:
  // C:\Users\anna\app becomes C:\Users\jürgen\app and then C--Users-j-rgen-app. The lambda refers
  // to this mapper while the rules are built.
  const TPathMapper mapper(user, {.SourceWindows = m.SourceWindows()});
  return mapper.WithRules(ProjectFolderRules(m, kProjects, [&](const std::string& projectPath) {
    if (asked) asked->push_back(projectPath);
    return ProjectKeyFor(mapper.Map(projectPath));
  }));
}

struct Row {
  const char* name;
  std::string path;
  std::string expected;
};

void ExpectMapped(const TPathMapper& mapper, const std::vector<Row>& rows) {
  for (const Row& row : rows) EXPECT_EQ(mapper.Map(row.path), row.expected) << row.name;
}

TEST(ProjectFolderRules, WindowsSourceFoldersTakeTheNewKeys) {
  TManifest m;
  m.SourceOS = "windows";
  m.SourceHome = "C:\\Users\\anna";
  AddSession(m, "C--Users-anna-app", "C:\\Users\\anna\\app");
  AddSession(m, "c--Daten-web", "c:\\Daten\\web");
  // A second transcript of the same project asks for its key once.
  m.Sessions[0]->Transcripts.push_back({"t2", "C--Users-anna-app", "C:\\Users\\anna\\app", true});
  m.Memories.push_back({"C--Users-anna-notes", "C:\\Users\\anna\\notes"});
  std::vector<std::string> asked;
  const TPathMapper mapper =
      ImportMapper(m,
                   {TPathRule::Create("C:\\Users\\anna", "C:\\Users\\jürgen"),
                    TPathRule::Create("C:\\Daten", "E:\\Arbeit")},
                   &asked);
  // Sessions are asked about first, then memories, with the paths as the source wrote them. Four
  // mentions give three questions, since the added transcript repeats the first project.
  EXPECT_EQ(asked, (std::vector<std::string>{"C:\\Users\\anna\\app", "c:\\Daten\\web",
                                             "C:\\Users\\anna\\notes"}));
  // The home rule alone would leave C--Users-anna-app in the first path, so the project rule has
  // to win over it. A rule matches whole folder names: C--Users-anna-apps keeps its key.
  ExpectMapped(
      mapper,
      {
          {"a tool output",
           "C:\\Users\\anna\\.claude\\projects\\C--Users-anna-app\\t\\tool-results\\x.txt",
           kProjects + "\\C--Users-j-rgen-app\\t\\tool-results\\x.txt"},
          {"the key in another case, with slashes",
           "c:/users/anna/.claude/projects/c--users-anna-app/t/x.txt",
           kProjects + "\\C--Users-j-rgen-app\\t\\x.txt"},
          {"another project's folder takes that project's key",
           "C:\\Users\\anna\\.claude\\projects\\c--Daten-web\\u\\tool-results\\y.txt",
           kProjects + "\\E--Arbeit-web\\u\\tool-results\\y.txt"},
          {"a memory file",
           "C:\\Users\\anna\\.claude\\projects\\C--Users-anna-notes\\memory\\MEMORY.md",
           kProjects + "\\C--Users-j-rgen-notes\\memory\\MEMORY.md"},
          {"a folder the package does not name keeps its key",
           "C:\\Users\\anna\\.claude\\projects\\C--other\\x.txt", kProjects + "\\C--other\\x.txt"},
          {"a key that only begins alike",
           "C:\\Users\\anna\\.claude\\projects\\C--Users-anna-apps\\x.txt",
           kProjects + "\\C--Users-anna-apps\\x.txt"},
          {"the working folder itself", "C:\\Users\\anna\\app\\src", "C:\\Users\\jürgen\\app\\src"},
      });
}

// For a Mac source -users-demo-app misses the project rule, and the home rule changes the start
// and the separators but not the key.
TEST(ProjectFolderRules, MacSourceAndARecordedConfigurationFolder) {
  TManifest mac;
  mac.SourceOS = "macos";
  mac.SourceHome = "/Users/demo";
  AddSession(mac, "-Users-demo-app", "/Users/demo/app");
  const std::vector<TPathRule> home = {TPathRule::Create("/Users/demo", "C:\\Users\\jürgen")};
  ExpectMapped(
      ImportMapper(mac, home),
      {
          {"mac tool output", "/Users/demo/.claude/projects/-Users-demo-app/t/tool-results/x.txt",
           kProjects + "\\C--Users-j-rgen-app\\t\\tool-results\\x.txt"},
          {"case counts on a Mac", "/Users/demo/.claude/projects/-users-demo-app/t",
           "C:\\Users\\jürgen\\.claude\\projects\\-users-demo-app\\t"},
      });

  // Recorded, the configuration folder is taken as it stands, also outside the home.
  TManifest win;
  win.SourceOS = "windows";
  win.SourceHome = "C:\\Users\\anna";
  // No user rule covers D:, so the first row below depends on the project rule. The home's .claude
  // is then an ordinary folder that the home rule moves with its old key.
  win.SourceConfigDir = "D:\\claude-config";
  AddSession(win, "C--Users-anna-app", "C:\\Users\\anna\\app");
  ExpectMapped(
      ImportMapper(win, {TPathRule::Create("C:\\Users\\anna", "C:\\Users\\jürgen")}),
      {
          {"below the recorded folder", "D:\\claude-config\\projects\\C--Users-anna-app\\t\\x.txt",
           kProjects + "\\C--Users-j-rgen-app\\t\\x.txt"},
          {"the home's .claude is no longer it",
           "C:\\Users\\anna\\.claude\\projects\\C--Users-anna-app\\t\\x.txt",
           "C:\\Users\\jürgen\\.claude\\projects\\C--Users-anna-app\\t\\x.txt"},
      });
}

// An empty key would stand for the projects folder itself and .. for its parent; the others hold a
// separator or a drive colon, so they are no single folder name.
TEST(ProjectFolderRules, NamesThatAreNoFolderGiveNoRule) {
  TManifest m;
  m.SourceOS = "windows";
  m.SourceHome = "C:\\Users\\anna";
  for (const char* key : {"", "..", "a\\b", "a/b", "C:x"}) AddSession(m, key, "C:\\Users\\anna\\x");
  // Returns a usable name, so the empty result is due to the source's key and not to the new one.
  const auto noKey = [](const std::string&) { return std::string("k"); };
  EXPECT_TRUE(ProjectFolderRules(m, kProjects, noKey).empty());
  // Without a home nor a recorded folder there is no source projects folder.
  TManifest bare;
  // The same key gives a rule in the Mac test; here the home is missing.
  AddSession(bare, "-Users-demo-app", "/Users/demo/app");
  EXPECT_TRUE(ProjectFolderRules(bare, kProjects, noKey).empty());
}

}  // namespace
