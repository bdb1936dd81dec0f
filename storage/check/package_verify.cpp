// Checking a whole package without importing it: every entry read to its end (size and CRC-32
// checked by the entry stream), every entry the manifest names present, no entry that no
// session names, the task and to-do lists JSON, every prompt history line a JSON object, and
// nothing that an import of every session would refuse. Entries are streamed, so memory stays
// flat however large the package is; only a session's prompt history, a few lines, is read whole.
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "base/progress.h"
#include "base/text.h"
#include "storage/check/import_check.h"
#include "storage/local/prompt_history.h"
#include "storage/package/entry_names.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"
#include "storage/package/package_state.h"

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;

// Reads the entry to its recorded end; the stream raises on any mismatch. after(share) is
// told, after each piece, the share of the entry's stored bytes that the piece stands for.
void ReadThrough(const zip::TZipReader& zip, std::size_t index, std::vector<char>& buffer,
                 const std::function<void(std::uint64_t)>& after) {
  const auto stream = zip.OpenEntry(index);
  const zip::TEntry& entry = zip.Entries()[index];
  std::uint64_t left = entry.UncompressedSize;
  // An empty entry is checked by a read of nothing.
  if (left == 0) stream->Read(buffer.data(), 0);
  std::uint64_t stored = 0;  // of the entry's stored bytes, reported so far
  while (left > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    ReadExact(*stream, buffer.data(), want);
    left -= want;
    const std::uint64_t now = zip::StoredShare(entry.CompressedSize, entry.UncompressedSize,
                                               entry.UncompressedSize - left);
    after(now - stored);
    stored = now;
  }
  after(entry.CompressedSize - stored);
}

// The number (from 1) of the first line of a prompt history entry that is not a JSON object,
// which the import would merge into Claude's history file as it stands; 0 when every line is one.
std::size_t FirstLineNotAnObject(std::string_view text) {
  std::size_t number = 0;
  for (std::string_view line : HistoryLines(text)) {
    ++number;
    try {
      if (!json::Parse(line).IsObject()) return number;
    } catch (const json::ParseError&) {
      return number;
    }
  }
  return 0;
}

}  // namespace

TImportPackage::TVerifyResult TImportPackage::Verify(const TJobProgress& progress) {
  TState& s = *FState;
  TVerifyResult result;
  std::vector<std::string>& problems = result.Problems;
  const auto& entries = s.Zip->Entries();
  std::vector<char> buffer(kReadChunk);
  std::set<std::string> damaged;
  std::uint64_t total = 0;
  for (const zip::TEntry& entry : entries) total += entry.CompressedSize;
  std::uint64_t done = 0;
  const auto after = [&](std::uint64_t stored) {
    done += stored;
    progress.Advance(done, total);
    if (progress.StopAsked()) throw TJobStopped(std::string(kVerifyStoppedText));
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string name = NormalisedEntryName(entries[i].Name);
    if (name.ends_with('/')) continue;
    ++result.EntriesRead;
    const std::uint64_t before = done;
    try {
      ReadThrough(*s.Zip, i, buffer, after);
    } catch (const TJobStopped&) {
      throw;
    } catch (const TError& e) {
      problems.push_back(text::Format("Eintrag „%s“ ist beschädigt: %s", {name, e.what()}));
      damaged.insert(name);
      // The rest of a damaged entry counts as checked, so that the bar still ends full.
      after(before + entries[i].CompressedSize - done);
    }
  }

  // What the manifest names: the files it lists by name, and the folders whose entries belong
  // to a session or a project's memory.
  std::set<std::string> named = {"manifest.json"};
  std::vector<std::string> folders;
  const auto require = [&](const std::string& entry, const std::string& title) {
    named.insert(entry);
    if (!s.Index.contains(entry))
      problems.push_back(text::Format("Eintrag „%s“ fehlt (Sitzung „%s“).", {entry, title}));
  };
  std::vector<std::string> jsonEntries;  // of what Claude Code keeps beside the transcripts
  for (const auto& session : s.Manifest->Sessions) {
    require(SessionEntryName(session->SessionId), session->Title);
    for (const auto& t : session->Transcripts) {
      require(TranscriptEntryName(t.ProjectKey, t.CliSessionId), session->Title);
      folders.push_back(TranscriptFolderPrefix(t.ProjectKey, t.CliSessionId));
      for (const auto& slug : t.Plans) require(PlanEntryName(slug), session->Title);
      for (const auto& name : t.Todos) {
        require(TodoEntryName(name), session->Title);
        jsonEntries.push_back(TodoEntryName(name));
      }
      if (!t.HasTasks) continue;
      folders.push_back(TasksPrefix(t.CliSessionId));
      for (auto& name : EntriesUnder(TasksPrefix(t.CliSessionId)))
        if (name.ends_with(".json")) jsonEntries.push_back(std::move(name));
    }
    for (const auto& h : session->FileHistory) folders.push_back(HistoryPrefix(h));
    // The manifest does not list prompt history: an entry of a listed session belongs to it,
    // one of any other session is stray like every entry that no session names.
    const std::string history = PromptHistoryEntryName(session->SessionId);
    if (!s.Index.contains(history) || !named.insert(history).second || damaged.contains(history))
      continue;
    if (const std::size_t line = FirstLineNotAnObject(ReadEntry(history)); line > 0)
      problems.push_back(text::Format("Eintrag „%s“: Zeile %s ist kein JSON-Objekt.",
                                      {history, std::to_string(line)}));
  }
  // Claude Code reads its task and to-do lists as JSON; the bytes were checked above.
  std::set<std::string> parsed;
  for (const auto& entry : jsonEntries) {
    if (!s.Index.contains(entry) || damaged.contains(entry) || !parsed.insert(entry).second)
      continue;
    try {
      json::Parse(ReadEntry(entry));
    } catch (const json::ParseError&) {
      problems.push_back(text::Format("Eintrag „%s“ ist kein gültiges JSON.", {entry}));
    }
  }
  for (const auto& m : s.Manifest->Memories) folders.push_back(MemoryPrefix(m.ProjectKey));
  std::vector<std::string> names;
  for (const auto& [name, index] : s.Index) names.push_back(name);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return text::CompareUtf16(a, b) < 0;
  });
  for (const auto& name : names) {
    if (named.contains(name)) continue;
    const bool inFolder = std::any_of(folders.begin(), folders.end(),
                                      [&](const std::string& f) { return name.starts_with(f); });
    if (!inFolder)
      problems.push_back(text::Format("Eintrag „%s“ gehört zu keiner Sitzung.", {name}));
  }
  // What an import of every session would refuse.
  std::vector<const TManifestSession*> sessions;
  for (const auto& session : s.Manifest->Sessions) sessions.push_back(session.get());
  for (auto& problem : FindImportProblems(*this, sessions, true, true, damaged))
    problems.push_back(std::move(problem));
  return result;
}
