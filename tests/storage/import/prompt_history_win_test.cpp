// Claude Code's prompt history on real folder trees under Wine: the lines of the exported
// sessions travel, the import merges them into this computer's file, and a package without
// them imports as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "paths/uPfade.h"
#include "storage/export/export.h"
#include "storage/import/import.h"
#include "storage/local/catalogue.h"
#include "storage/local/locations.h"
#include "storage/local/prompt_history.h"
#include "storage/package/package_reader.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using wintest::Exists;
using wintest::GetFile;
using wintest::PutFile;

const std::string kProjekt = R"(C:\\Users\\anna\\Projekt)";  // as JSON writes it

std::string Line(const std::string& display, long long time, const std::string& projectJson,
                 const std::string& sessionId = {}) {
  return R"({"display":")" + display + R"(","pastedContents":{},"timestamp":)" +
         std::to_string(time) + R"(,"project":")" + projectJson + "\"" +
         (sessionId.empty() ? "" : R"(,"sessionId":")" + sessionId + "\"") + "}";
}

// The source's history: the lines of local_eins are the old one inside its life and the one
// that names its transcript; the others belong to no exported session.
const std::vector<std::string> kTravelling = {
    Line("erste Frage", 1500, kProjekt),
    Line(R"(Gr\u00fc\u00dfe, siehe C:\\Users\\anna\\Projekt\\a.txt)", 3000, kProjekt, "t-eins"),
};
const std::vector<std::string> kStaying = {
    Line("vorher", 500, kProjekt),
    Line("zweite Sitzung", 2000, R"(C:\\Users\\anna\\Andere)", "t-zwei"),
    Line("fremde Sitzung im Ordner", 4000, kProjekt, "t-fremd"),
    Line("nachher", 6000, kProjekt),
};

json::Value Parsed(std::string_view line) { return json::Parse(line); }

// The line's object with "project" set to the given path.
json::Value WithProject(std::string_view line, const std::string& project) {
  json::Value v = json::Parse(line);
  for (auto& [key, value] : v.Members())
    if (key == "project") value = json::Value::String(project);
  return v;
}

std::vector<json::Value> ParsedLines(const std::string& text) {
  std::vector<json::Value> lines;
  for (std::string_view line : HistoryLines(text)) lines.push_back(Parsed(line));
  return lines;
}

class PromptHistoryImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    root = temp.Str();
    source = Tree(root + "\\quelle");
    target = Tree(root + "\\ziel");
    targetProjekt = target.Home + "\\Projekt";
    wintest::MakeFolder(targetProjekt);
    account = {"acc-1", "org-1", target.SessionsRoot() + "\\acc-1\\org-1", 0};
    wintest::MakeFolder(account.Dir);
    zipName = root + "\\paket.zip";
    again = root + "\\wieder.zip";

    Meta(source, "eins",
         R"({"sessionId":"local_eins","title":"Eins","cwd":"C:\\Users\\anna\\Projekt",)"
         R"("createdAt":1000,"lastActivityAt":5000,"cliSessionId":"t-eins"})");
    Meta(source, "zwei",
         R"({"sessionId":"local_zwei","title":"Zwei","cwd":"C:\\Users\\anna\\Andere",)"
         R"("createdAt":1000,"lastActivityAt":5000,"cliSessionId":"t-zwei"})");
    PutFile(source.ProjectsDir() + "\\C--Users-anna-Projekt\\t-eins.jsonl",
            R"({"type":"user","cwd":"C:\\Users\\anna\\Projekt"})"
            "\n");
    PutFile(source.ProjectsDir() + "\\C--Users-anna-Andere\\t-zwei.jsonl",
            R"({"type":"user","cwd":"C:\\Users\\anna\\Andere"})"
            "\n");
  }

  static TLocations Tree(const std::string& base) {
    TLocations loc;
    loc.AppDir = base + "\\AppData\\Claude";
    loc.Home = base + "\\Anna";
    loc.ConfigDir = loc.Home + "\\.claude";
    return loc;
  }
  static void Meta(const TLocations& loc, const std::string& id, const std::string& json) {
    PutFile(loc.SessionsRoot() + "\\konto\\org\\local_" + id + ".json", json);
  }

  // Claude Code's history with the given lines, CR LF ends and no end after the last.
  void SourceHistory() {
    std::string text;
    for (const auto& l : {kStaying[0], kTravelling[0], kStaying[1], kTravelling[1], kStaying[2]})
      text += l + "\r\n";
    text += kStaying[3];
    PutFile(source.PromptHistoryFile(), text);
  }

  void Export(const TLocations& loc, const std::string& sessionId, const std::string& zip) {
    sessions = ScanSessions(loc);
    std::vector<const TLocalSession*> chosen;
    for (const auto& s : sessions)
      if (s->SessionId == sessionId) chosen.push_back(s.get());
    ASSERT_EQ(chosen.size(), 1u);
    ExportSessions(chosen, {}, loc, zip, [](const std::string&) {});
  }

  TImportResult Import(const std::string& zip) {
    const auto package = TImportPackage::Open(zip);
    const TPathMapper mapper({TPathRule::Create(R"(C:\Users\anna)", target.Home)},
                             {.SourceWindows = true});
    return ImportSessions(*package, {"local_eins"}, mapper, account, {}, target,
                          [](const std::string&) {});
  }

  static std::string EntryOf(const std::string& zip, const std::string& name) {
    const auto package = TImportPackage::Open(zip);
    return package->HasEntry(name) ? package->ReadEntry(name) : std::string();
  }

  testsupport::TempDir temp;
  std::string root, targetProjekt, zipName, again;
  TLocations source, target;
  TAccountDir account;
  TSessionList sessions;
};

TEST_F(PromptHistoryImportTest, LinesOfTheSessionRoundTripWithTheirProjectMapped) {
  SourceHistory();
  Export(source, "local_eins", zipName);
  // Only the exported session's lines, as the source holds them.
  EXPECT_EQ(EntryOf(zipName, "prompt-history/local_eins.jsonl"),
            kTravelling[0] + "\n" + kTravelling[1] + "\n");
  EXPECT_EQ(EntryOf(zipName, "prompt-history/local_zwei.jsonl"), "");

  const TImportResult result = Import(zipName);
  EXPECT_EQ(result.PromptLines, 2);
  EXPECT_TRUE(result.BackupDir.empty());  // there was no history to replace
  const std::vector<json::Value> expected = {WithProject(kTravelling[0], targetProjekt),
                                             WithProject(kTravelling[1], targetProjekt)};
  EXPECT_EQ(ParsedLines(GetFile(target.PromptHistoryFile())), expected);

  // Exported again on this computer: the same lines, the projects as mapped.
  Export(target, "local_eins", again);
  EXPECT_EQ(ParsedLines(EntryOf(again, "prompt-history/local_eins.jsonl")), expected);
}

TEST_F(PromptHistoryImportTest, MergeKeepsTimeOrderDropsRepeatsAndBacksUpTheOldFile) {
  SourceHistory();
  Export(source, "local_eins", zipName);
  const std::string mapped = json::WriteCompact(WithProject(kTravelling[0], targetProjekt));
  // The line the package brings, written in another key order: the same time, text, project.
  json::Value reordered = json::Value::Object();
  const json::Value original = Parsed(mapped);
  for (auto it = original.Members().rbegin(); it != original.Members().rend(); ++it)
    reordered.Add(it->first, it->second);
  const std::string repeat = json::WriteCompact(reordered);
  const std::string early = Line("hier zuerst", 1200, "D:\\\\Sonst");
  const std::string late = Line("hier zuletzt", 9000, "D:\\\\Sonst");
  const std::string old = early + "\n" + repeat + "\n" + late + "\n";
  PutFile(target.PromptHistoryFile(), old);

  const TImportResult result = Import(zipName);
  EXPECT_EQ(result.PromptLines, 1);
  const std::string added = json::WriteCompact(WithProject(kTravelling[1], targetProjekt));
  EXPECT_EQ(GetFile(target.PromptHistoryFile()),
            early + "\n" + repeat + "\n" + added + "\n" + late + "\n");
  ASSERT_FALSE(result.BackupDir.empty());
  EXPECT_EQ(GetFile(result.BackupDir + "\\history.jsonl"), old);

  // A second run adds nothing and leaves the file alone.
  const TImportResult second = ImportSessions(
      *TImportPackage::Open(zipName), {"local_eins"},
      TPathMapper({TPathRule::Create(R"(C:\Users\anna)", target.Home)}, {.SourceWindows = true}),
      account, {.Overwrite = true}, target, [](const std::string&) {});
  EXPECT_EQ(second.PromptLines, 0);
  EXPECT_FALSE(Exists(second.BackupDir + "\\history.jsonl"));
}

TEST_F(PromptHistoryImportTest, PackageWithoutLinesImportsAsBefore) {
  // No history on the source: the package holds no entry for it, as older packages do.
  Export(source, "local_eins", zipName);
  EXPECT_FALSE(TImportPackage::Open(zipName)->HasEntry("prompt-history/local_eins.jsonl"));
  const TImportResult result = Import(zipName);
  EXPECT_EQ(result.Imported, 1);
  EXPECT_EQ(result.PromptLines, 0);
  EXPECT_FALSE(Exists(target.PromptHistoryFile()));
}

}  // namespace
