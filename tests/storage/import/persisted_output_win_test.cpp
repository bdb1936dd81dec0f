// Paths that a transcript holds into the source computer's project folders (large tool outputs
// that Claude Code kept on disk) name, after the import, the files that the import wrote: below
// this computer's projects folder, under the project's key here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/json.h"
#include "paths/uPfade.h"
#include "storage/import/import.h"
#include "storage/local/locations.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"
#include "tests/storage/import_tree.h"
#include "tests/support/test_helpers.h"

namespace {

using importtest::Escaped;
using wintest::Exists;
using wintest::GetFile;

// The source computer: its home, the configuration folder the manifest records (empty: none,
// as in packages of older versions) and the one Claude Code used there.
struct TSource {
  const char* name;
  std::string os;
  std::string home;
  std::string recordedConfig;
  std::string config;
  char separator;
};

// One line of a transcript whose tool result was kept in a file, as Claude Code writes it: the
// path as a whole value, and again inside the text that the model saw.
std::string ToolLine(const std::string& path) {
  return R"({"type":"user","toolUseResult":{"persistedOutputPath":")" + Escaped(path) +
         R"("},"message":{"content":"Full output saved to: )" + Escaped(path) + "\"}}\n";
}

std::string PersistedPath(const std::string& line) {
  const json::Value v = json::Parse(line);
  const json::Value* result = v.Find("toolUseResult");
  if (!result) return "";
  const json::Value* path = result->Find("persistedOutputPath");
  return path ? path->Text() : "";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string ContentText(const std::string& line) {
  return json::Parse(line).Find("message")->Find("content")->Text();
}

TEST(ImportPersistedOutput, PathsIntoTheSourcesProjectFoldersNameTheImportedFiles) {
  const TSource sources[] = {
      {"Windows", "windows", "C:\\Users\\anna", "", "C:\\Users\\anna\\.claude", '\\'},
      {"Windows, another configuration folder", "windows", "C:\\Users\\anna", "D:\\claude-config",
       "D:\\claude-config", '\\'},
      {"Mac", "macos", "/Users/anna", "", "/Users/anna/.claude", '/'},
  };
  for (const TSource& source : sources) {
    SCOPED_TRACE(source.name);
    testsupport::TempDir temp;
    TLocations target;
    target.AppDir = temp.Str() + "\\AppData\\Claude";
    target.Home = temp.Str() + "\\Jürgen";
    target.ConfigDir = target.Home + "\\.claude";
    const TAccountDir account{"acc-1", "org-1", target.SessionsRoot() + "\\acc-1\\org-1", 0};
    wintest::MakeFolder(account.Dir);
    const std::string sep(1, source.separator);

    // Two projects below the source home; the second one goes elsewhere by a rule of its own.
    const std::string app = source.home + sep + "app";
    const std::string web = source.home + sep + "web";
    const std::string appKey = ProjectKeyFor(app);
    const std::string webKey = ProjectKeyFor(web);
    const std::string localApp = target.Home + "\\app";
    const std::string localWeb = temp.Str() + "\\D\\web";
    const std::string sourceProjects = source.config + sep + "projects" + sep;
    const std::string appOutput =
        sourceProjects + appKey + sep + "tApp" + sep + "tool-results" + sep + "big.txt";
    const std::string webOutput =
        sourceProjects + webKey + sep + "tWeb" + sep + "tool-results" + sep + "w.txt";

    importtest::TPackage p;
    p.Manifest.Format = TManifest::kFormat;
    p.Manifest.Version = TManifest::kVersion;
    p.Manifest.SourceOS = source.os;
    p.Manifest.SourceHome = source.home;
    p.Manifest.SourceConfigDir = source.recordedConfig;
    for (const auto& [id, cwd, key, cli] :
         {std::tuple{"local_app", app, appKey, "tApp"}, {"local_web", web, webKey, "tWeb"}}) {
      auto s = std::make_unique<TManifestSession>();
      s->SessionId = id;
      s->Cwd = cwd;
      s->Transcripts.push_back({cli, key, cwd, true});
      p.Manifest.Sessions.push_back(std::move(s));
      p.Add(std::string("sessions/") + id + ".json",
            std::string(R"({"sessionId":")") + id + R"(","cliSessionId":")" + cli + "\"}");
    }
    // The app's transcript names its own output and one of the other project's session.
    p.Add("projects/" + appKey + "/tApp.jsonl", ToolLine(appOutput) + ToolLine(webOutput));
    p.Add("projects/" + appKey + "/tApp/tool-results/big.txt", "viel Ausgabe");
    p.Add("projects/" + webKey + "/tWeb.jsonl", ToolLine(webOutput));
    p.Add("projects/" + webKey + "/tWeb/tool-results/w.txt", "Web-Ausgabe");
    const std::string packageFile = temp.Str() + "\\paket.zip";
    p.Write(packageFile);

    const auto package = TImportPackage::Open(packageFile);
    const TPathMapper mapper(
        {TPathRule::Create(source.home, target.Home), TPathRule::Create(web, localWeb)},
        {.SourceWindows = source.os == "windows"});
    const TImportResult result = ImportSessions(*package, {"local_app", "local_web"}, mapper,
                                                account, {}, target, [](const std::string&) {});
    EXPECT_EQ(result.Imported, 2);

    const std::string projects = target.ProjectsDir() + "\\";
    const std::string appTranscript = projects + ProjectKeyFor(localApp) + "\\tApp.jsonl";
    ASSERT_TRUE(Exists(appTranscript));
    const std::vector<std::string> lines = Lines(GetFile(appTranscript));
    ASSERT_EQ(lines.size(), 2u);
    const std::string appWritten =
        projects + ProjectKeyFor(localApp) + "\\tApp\\tool-results\\big.txt";
    const std::string webWritten =
        projects + ProjectKeyFor(localWeb) + "\\tWeb\\tool-results\\w.txt";
    EXPECT_EQ(PersistedPath(lines[0]), appWritten);
    EXPECT_EQ(GetFile(PersistedPath(lines[0])), "viel Ausgabe");
    EXPECT_EQ(PersistedPath(lines[1]), webWritten);
    EXPECT_EQ(GetFile(PersistedPath(lines[1])), "Web-Ausgabe");
    // Inside prose the path is no whole value: it stays as the source wrote it.
    EXPECT_EQ(ContentText(lines[0]), "Full output saved to: " + appOutput);
  }
}

}  // namespace
