// Checking a whole package: a good one passes; a flipped byte, a missing transcript, an entry
// that no session names, a prompt history line that is no JSON object and each thing the
// import would refuse are one problem each.
#include <gtest/gtest.h>

#include <atomic>
#include <utility>

#include "base/progress.h"

#include "tests/storage/package_fixture.h"

namespace {

using packagetest::TFiles;

// Both sessions share project k, but only t1 has a companion folder and file history. GoodFiles
// holds the matching entries, so a change to one of the two needs the same change in the other, or
// the good package stops being good.
const std::string kManifest = R"({"format": "claude-mappenzug", "version": 1, "sessions": [
  {"sessionId": "local_a", "title": "Bericht", "cwd": "C:\\w",
   "transcripts": [{"cliSessionId": "t1", "projectKey": "k", "hasFolder": true}],
   "fileHistory": ["t1"]},
  {"sessionId": "local_b", "title": "Zweite", "cwd": "C:\\w",
   "transcripts": [{"cliSessionId": "t2", "projectKey": "k"}]}],
  "memories": [{"projectKey": "k", "projectPath": "C:\\w"}]})";

TFiles GoodFiles() {
  // The order counts, as tests pick entries by position: 1 is sessions/local_b.json, 2 the large
  // transcript, 4 t2.jsonl, 5 the file history, and the last one the prompt history. Insert a new
  // entry only together with a change to those positions.
  return {
      {"sessions/local_a.json", "{}"},
      {"sessions/local_b.json", "{}"},
      {"projects/k/t1.jsonl", ziptest::Incompressible(300000, 7)},
      {"projects/k/t1/tool-results/a.txt", "a"},
      {"projects/k/t2.jsonl", ""},
      {"file-history/t1/f@v1", "alt"},
      {"projects/k/memory/MEMORY.md", "# Notizen"},
      {"prompt-history/local_a.jsonl",
       "{\"display\":\"eins\",\"timestamp\":1}\r\n\n{\"display\":\"zwei\",\"timestamp\":2}"},
  };
}

std::vector<std::string> Problems(const std::string& archive) {
  return packagetest::OpenBytes(archive)->Verify().Problems;
}

TEST(PackageVerify, GoodPackageIsWhole) {
  const auto package = packagetest::OpenBytes(packagetest::Package(GoodFiles(), kManifest));
  const auto result = package->Verify();
  EXPECT_EQ(result.Problems, std::vector<std::string>());
  // The extra one is manifest.json, which GoodFiles does not list: eight files make nine entries
  // read.
  EXPECT_EQ(result.EntriesRead, GoodFiles().size() + 1);
}

TEST(PackageVerify, EachFaultIsOneProblemNamingTheEntry) {
  TFiles missing = GoodFiles();
  // The manifest still names t2, so the package now lacks something a session needs.
  missing.erase(missing.begin() + 4);  // projects/k/t2.jsonl
  TFiles extra = GoodFiles();
  // The project key k is known, but the file is neither a transcript, nor in a companion folder,
  // nor in the memory folder, so a known key alone does not make an entry belong.
  extra.emplace_back("projects/k/fremd.txt", "?");
  std::string flipped = packagetest::Package(GoodFiles(), kManifest);
  // A byte in the middle of the first transcript's deflated data.
  const std::size_t local = packagetest::LocalHeader(flipped, 2);
  // A ZIP local header has 30 fixed bytes, followed by the name and the extra field, whose lengths
  // stand at offsets 26 and 28. For projects/k/t1.jsonl, 19 characters long, the data starts at 49
  // plus the length of the extra field.
  const std::size_t data =
      local + 30 + ziptest::Get16(flipped, local + 26) + ziptest::Get16(flipped, local + 28);
  // XOR with one bit set changes the byte whatever its value. Offset 1000 lies well inside the
  // data only because 300000 incompressible bytes stay about that long when deflated; the headers
  // stay intact, so the package still opens.
  flipped[data + 1000] = static_cast<char>(flipped[data + 1000] ^ 0x10);

  // The same package with one text of the manifest or one entry replaced.
  // The entry names take the text as it reads, the manifest as JSON writes it.
  const auto changed = [](std::string_view from, std::string_view to, TFiles files = GoodFiles(),
                          std::string_view toInJson = {}) {
    std::string manifest = kManifest;
    // Only the first match is replaced, and the text must occur in the manifest: without a match,
    // find gives npos and replace throws. The tab needs toInJson, since a JSON string may not hold
    // a raw control character and must write it as \t.
    manifest.replace(manifest.find(from), from.size(), toInJson.empty() ? to : toInJson);
    // The names follow the manifest, so that the bad name stays the only fault. With "local_b"
    // changed to "sub/b", sessions/local_b.json becomes sessions/sub/b.json; otherwise a missing
    // entry could be reported as well.
    for (auto& [name, content] : files) {
      if (const auto at = name.find(from); at != std::string::npos)
        name.replace(at, from.size(), to);
    }
    return packagetest::Package(files, manifest);
  };
  TFiles notJson = GoodFiles();
  // Entry 1 is sessions/local_b.json; its name stays right and only its content is at fault.
  notJson[1].second = "kein JSON";
  const auto historyOf = [](std::string name, std::string lines) {
    TFiles files = GoodFiles();
    // The last entry is the prompt history of local_a. The rows that put another session's history
    // in its place still expect one problem, so a session without prompt history is no fault.
    files.back() = {std::move(name), std::move(lines)};
    return packagetest::Package(files, kManifest);
  };

  const struct {
    const char* name;
    std::string archive;
    std::string problem;
  } rows[] = {
      // What the import would refuse is a problem of the package, not a surprise on import.
      {"session id with a folder", changed("local_b", "sub/b"),
       "Ungültiger Name in manifest.json: „sub/b“."},
      {"transcript id with a tab", changed("t2", "t\t2", GoodFiles(), "t\\t2"),
       "Ungültiger Name in manifest.json: „t\\x092“."},
      {"file-history id a dot",
       changed(R"("fileHistory": ["t1"])", R"("fileHistory": ["."])",
               [] {
                 TFiles files = GoodFiles();
                 // The replaced text is a piece of manifest JSON that occurs in no entry name, so
                 // the renaming in the helper does nothing here and the file history has to be
                 // moved by hand.
                 files[5].first = "file-history/./f@v1";
                 return files;
               }()),
       "Ungültiger Name in manifest.json: „.“."},
      {"metadata no JSON", packagetest::Package(notJson, kManifest),
       "Eintrag „sessions/local_b.json“: Sitzungseintrag ist kein gültiges JSON."},
      {"flipped byte", flipped,
       "Eintrag „projects/k/t1.jsonl“ ist beschädigt: Fehler beim Lesen der ZIP-Datei"},
      {"missing transcript", packagetest::Package(missing, kManifest),
       "Eintrag „projects/k/t2.jsonl“ fehlt (Sitzung „Zweite“)."},
      {"entry of no session", packagetest::Package(extra, kManifest),
       "Eintrag „projects/k/fremd.txt“ gehört zu keiner Sitzung."},
      {"prompt history of a session the manifest does not list",
       historyOf("prompt-history/local_c.jsonl", "{}"),
       "Eintrag „prompt-history/local_c.jsonl“ gehört zu keiner Sitzung."},
      {"prompt history line no JSON",
       historyOf("prompt-history/local_a.jsonl", "{\"display\":\"eins\"}\n{\"display\":"),
       "Eintrag „prompt-history/local_a.jsonl“: Zeile 2 ist kein JSON-Objekt."},
      {"prompt history line JSON but no object", historyOf("prompt-history/local_b.jsonl", "[1]\n"),
       "Eintrag „prompt-history/local_b.jsonl“: Zeile 1 ist kein JSON-Objekt."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The whole list is compared, so a second message caused by the same fault fails the row too.
    EXPECT_EQ(Problems(row.archive), std::vector<std::string>{row.problem});
  }
}

// What Claude Code keeps beside a transcript, and the session's prompt history lines, belong to
// the session; its task and to-do lists must be JSON, as Claude reads them.
TEST(PackageVerify, SessionFilesAndPromptHistoryBelongToTheirSession) {
  // This manifest has neither fileHistory nor memories, and the unchanged package must still pass,
  // so both may be left out.
  const std::string manifest = R"({"format": "claude-mappenzug", "version": 1, "sessions": [
    {"sessionId": "local_a", "title": "Bericht", "cwd": "C:\\w",
     "transcripts": [{"cliSessionId": "t1", "projectKey": "k", "plans": ["tiger"],
                      "hasTasks": true, "todos": ["t1-agent-t1.json"]}]}]})";
  const auto files = [](std::string_view drop = {}, TFiles more = {}) {
    TFiles all = {
        {"sessions/local_a.json", "{}"},
        {"projects/k/t1.jsonl", "{}\n"},
        {"plans/tiger.md", "# Plan"},
        {"tasks/t1/1.json", R"({"id":"1"})"},
        {"tasks/t1/.lock", ""},
        {"todos/t1-agent-t1.json", "[]"},
        // Regression: the prompt history's entry was taken for one of no session.
        {"prompt-history/local_a.jsonl", "{\"display\":\"a\"}\n"},
    };
    // Dropping comes before adding, so a call can take an entry out and put one of the same name
    // back. Without an argument, drop matches no entry.
    std::erase_if(all, [&](const auto& file) { return file.first == drop; });
    for (auto& file : more) all.push_back(std::move(file));
    return all;
  };
  // Replaces the content of one entry: the old one is dropped first, as the package would
  // otherwise hold the name twice. The new one moves to the end.
  const auto with = [&](std::string_view name, std::string content) {
    TFiles all = files(name);
    all.emplace_back(std::string(name), std::move(content));
    return all;
  };
  // Shows that the later problems come from the changes alone. The empty .lock passes here,
  // although the other file of the task list must be JSON.
  EXPECT_EQ(Problems(packagetest::Package(files(), manifest)), std::vector<std::string>());

  std::string noTasks = manifest;
  // 16 is the length of the text searched for, quotes and blank included, as 9 is for ["tiger"]
  // below; each must change along with its text.
  noTasks.replace(noTasks.find(R"("hasTasks": true)"), 16, R"("hasTasks": false)");
  std::string hostile = manifest;
  hostile.replace(hostile.find(R"(["tiger"])"), 9, R"(["a/b"])");
  // Some rows drop a second entry to keep to one problem: without hasTasks, .lock would belong to
  // no session just as 1.json does, and with the slug a/b the old plans/tiger.md would no longer
  // be named by the manifest.
  const struct {
    const char* name;
    std::string archive;
    std::string problem;
  } rows[] = {
      {"missing plan", packagetest::Package(files("plans/tiger.md"), manifest),
       "Eintrag „plans/tiger.md“ fehlt (Sitzung „Bericht“)."},
      {"missing to-do list", packagetest::Package(files("todos/t1-agent-t1.json"), manifest),
       "Eintrag „todos/t1-agent-t1.json“ fehlt (Sitzung „Bericht“)."},
      {"to-do list no JSON", packagetest::Package(with("todos/t1-agent-t1.json", "[{"), manifest),
       "Eintrag „todos/t1-agent-t1.json“ ist kein gültiges JSON."},
      {"task no JSON", packagetest::Package(with("tasks/t1/1.json", "kein JSON"), manifest),
       "Eintrag „tasks/t1/1.json“ ist kein gültiges JSON."},
      {"task lists the manifest does not name",
       packagetest::Package(files("tasks/t1/.lock"), noTasks),
       "Eintrag „tasks/t1/1.json“ gehört zu keiner Sitzung."},
      {"prompt history of no session",
       packagetest::Package(files({}, {{"prompt-history/local_x.jsonl", ""}}), manifest),
       "Eintrag „prompt-history/local_x.jsonl“ gehört zu keiner Sitzung."},
      {"slug with a folder",
       packagetest::Package(files("plans/tiger.md", {{"plans/a/b.md", "x"}}), hostile),
       "Ungültiger Name in manifest.json: „a/b“."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Problems(row.archive), std::vector<std::string>{row.problem});
  }
}

// The check reports the package bytes it has read, of those of every entry, and stops between
// two pieces when asked, before or during the run.
TEST(PackageVerify, ReportsTheStoredBytesReadAndStopsWhenAsked) {
  const auto package = packagetest::OpenBytes(packagetest::Package(GoodFiles(), kManifest));
  // The total is made of stored, compressed sizes. The manifest is added by hand because GoodFiles
  // does not list it.
  std::uint64_t stored = package->StoredSize("manifest.json");
  for (const auto& [name, content] : GoodFiles()) stored += package->StoredSize(name);
  ASSERT_GT(stored, 300000u);

  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
  TJobProgress progress;
  progress.Bytes = [&](std::uint64_t done, std::uint64_t total) {
    reports.emplace_back(done, total);
  };
  EXPECT_EQ(package->Verify(progress).Problems, std::vector<std::string>());
  // At least nine reports for nine entries, the manifest included.
  ASSERT_GT(reports.size(), GoodFiles().size());
  std::uint64_t last = 0;
  for (const auto& [done, total] : reports) {
    EXPECT_EQ(total, stored);
    // Two reports may give the same count, but the count may never go back.
    EXPECT_GE(done, last);
    last = done;
  }
  EXPECT_EQ(last, stored);

  // A damaged entry counts as read to its end, so the bar still ends full.
  std::string flipped = packagetest::Package(GoodFiles(), kManifest);
  const std::size_t local = packagetest::LocalHeader(flipped, 2);
  const std::size_t data =
      local + 30 + ziptest::Get16(flipped, local + 26) + ziptest::Get16(flipped, local + 28);
  flipped[data + 1000] = static_cast<char>(flipped[data + 1000] ^ 0x10);
  // The same callback serves the next run, so old reports must go, or the last one could come from
  // the good package.
  reports.clear();
  EXPECT_EQ(packagetest::OpenBytes(flipped)->Verify(progress).Problems.size(), 1u);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().first, stored);

  for (const bool askedBefore : {true, false}) {
    SCOPED_TRACE(askedBefore ? "asked before the run" : "asked at the first report");
    // The callback sets the flag as well, which changes nothing in the run that was asked to stop
    // beforehand.
    std::atomic<bool> stop = askedBefore;
    int told = 0;
    TJobProgress stopping;
    stopping.Bytes = [&](std::uint64_t, std::uint64_t) {
      ++told;
      stop = true;
    };
    stopping.Stop = &stop;
    EXPECT_THROW_MSG(package->Verify(stopping), TJobStopped, kVerifyStoppedText);
    // One report in both cases: a request made before the run still lets the first report through,
    // and no second one may follow.
    EXPECT_EQ(told, 1);
  }
}

}  // namespace
