// Checking a whole package without importing it: every entry read to its end (size and CRC-32
// checked by the entry stream), every entry the manifest names present, no entry that no
// session names, and nothing that an import of every session would refuse. Entries are streamed, so memory stays flat however large the package is.
#include <algorithm>
#include <set>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "storage/package/entry_names.h"
#include "storage/package/import_check.h"
#include "storage/package/manifest.h"
#include "storage/package/package_reader.h"
#include "storage/package/package_state.h"

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;

// Reads the entry to its recorded end; the stream raises on any mismatch.
void ReadThrough(const zip::TZipReader& zip, std::size_t index, std::vector<char>& buffer) {
  const auto stream = zip.OpenEntry(index);
  std::uint64_t left = zip.Entries()[index].UncompressedSize;
  // An empty entry is checked by a read of nothing.
  if (left == 0) stream->Read(buffer.data(), 0);
  while (left > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    ReadExact(*stream, buffer.data(), want);
    left -= want;
  }
}

}  // namespace

TImportPackage::TVerifyResult TImportPackage::Verify() {
  TState& s = *FState;
  TVerifyResult result;
  std::vector<std::string>& problems = result.Problems;
  const auto& entries = s.Zip->Entries();
  std::vector<char> buffer(kReadChunk);
  std::set<std::string> damaged;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string name = NormalisedEntryName(entries[i].Name);
    if (name.ends_with('/')) continue;
    ++result.EntriesRead;
    try {
      ReadThrough(*s.Zip, i, buffer);
    } catch (const TError& e) {
      problems.push_back(text::Format("Eintrag „%s“ ist beschädigt: %s", {name, e.what()}));
      damaged.insert(name);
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
  for (const auto& session : s.Manifest->Sessions) {
    require(SessionEntryName(session->SessionId), session->Title);
    for (const auto& t : session->Transcripts) {
      require(TranscriptEntryName(t.ProjectKey, t.CliSessionId), session->Title);
      folders.push_back(TranscriptFolderPrefix(t.ProjectKey, t.CliSessionId));
    }
    for (const auto& h : session->FileHistory) folders.push_back(HistoryPrefix(h));
  }
  for (const auto& m : s.Manifest->Memories) folders.push_back(MemoryPrefix(m.ProjectKey));
  std::vector<std::string> names;
  for (const auto& [name, index] : s.Index) names.push_back(name);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return text::CompareUtf16(a, b) < 0; });
  for (const auto& name : names) {
    if (named.contains(name)) continue;
    const bool inFolder = std::any_of(folders.begin(), folders.end(),
                                      [&](const std::string& f) { return name.starts_with(f); });
    if (!inFolder) problems.push_back(text::Format("Eintrag „%s“ gehört zu keiner Sitzung.", {name}));
  }
  // What an import of every session would refuse.
  std::vector<const TManifestSession*> sessions;
  for (const auto& session : s.Manifest->Sessions) sessions.push_back(session.get());
  for (auto& problem : FindImportProblems(*this, sessions, true, true, damaged)) problems.push_back(std::move(problem));
  return result;
}
