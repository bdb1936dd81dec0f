// Checking a whole package without importing it: every entry read to its end (size and CRC-32
// checked by the entry stream), every entry the manifest names present, and no entry that no
// session names. Entries are streamed, so memory stays flat however large the package is.
#include <algorithm>
#include <set>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "storage/entry_names.h"
#include "storage/package_state.h"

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
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string name = NormalisedEntryName(entries[i].Name);
    if (name.ends_with('/')) continue;
    ++result.EntriesRead;
    try {
      ReadThrough(*s.Zip, i, buffer);
    } catch (const TError& e) {
      problems.push_back(text::Format("Eintrag „%s“ ist beschädigt: %s", {name, e.what()}));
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
    require("sessions/" + session->SessionId + ".json", session->Title);
    for (const auto& t : session->Transcripts) {
      const std::string base = "projects/" + t.ProjectKey + "/" + t.CliSessionId;
      require(base + ".jsonl", session->Title);
      folders.push_back(base + "/");
    }
    for (const auto& h : session->FileHistory) folders.push_back("file-history/" + h + "/");
  }
  for (const auto& m : s.Manifest->Memories) folders.push_back("projects/" + m.ProjectKey + "/memory/");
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
  return result;
}
