// Parses arbitrary text as "manifest.json". Only the unreadable-manifest error may come out;
// a parsed manifest serialises to text that parses back to the same manifest (a last
// activity of 0 or less is not written and reads back as 0) and serialises identically again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/error.h"
#include "storage/package/manifest.h"

namespace {

bool SameSession(const TManifestSession& a, const TManifestSession& b) {
  if (a.Transcripts.size() != b.Transcripts.size()) return false;
  for (std::size_t i = 0; i < a.Transcripts.size(); ++i) {
    const auto& x = a.Transcripts[i];
    const auto& y = b.Transcripts[i];
    if (x.CliSessionId != y.CliSessionId || x.ProjectKey != y.ProjectKey ||
        x.ProjectPath != y.ProjectPath || x.HasFolder != y.HasFolder ||
        x.MemoryProjectKey != y.MemoryProjectKey || x.Plans != y.Plans ||
        x.HasTasks != y.HasTasks || x.Todos != y.Todos)
      return false;
  }
  return a.SessionId == b.SessionId && a.AccountId == b.AccountId && a.OrgId == b.OrgId &&
         a.Title == b.Title && a.Cwd == b.Cwd && a.IsArchived == b.IsArchived &&
         a.FileHistory == b.FileHistory &&
         (a.LastActivityAt > 0 ? a.LastActivityAt : 0) == b.LastActivityAt;
}

bool SameManifest(const TManifest& a, const TManifest& b) {
  if (a.Sessions.size() != b.Sessions.size() || a.Memories.size() != b.Memories.size())
    return false;
  for (std::size_t i = 0; i < a.Sessions.size(); ++i)
    if (!SameSession(*a.Sessions[i], *b.Sessions[i])) return false;
  for (std::size_t i = 0; i < a.Memories.size(); ++i) {
    if (a.Memories[i].ProjectKey != b.Memories[i].ProjectKey ||
        a.Memories[i].ProjectPath != b.Memories[i].ProjectPath)
      return false;
  }
  return a.Format == b.Format && a.Version == b.Version && a.CreatedAt == b.CreatedAt &&
         a.CreatedBy == b.CreatedBy && a.SourceOS == b.SourceOS && a.SourceHome == b.SourceHome &&
         a.SourceConfigDir == b.SourceConfigDir;
}

// CR LF line ends only, and nothing after the closing brace.
bool WellFormed(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  return text.starts_with('{') && text.ends_with('}');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<TManifest> first;
  try {
    first = TManifest::Parse(text);
  } catch (const TError& e) {
    if (std::string_view(e.what()) != "manifest.json ist nicht lesbar.") std::abort();
    return 0;
  }
  const std::string written = first->Serialize();
  if (!WellFormed(written)) std::abort();
  std::unique_ptr<TManifest> second;
  try {
    second = TManifest::Parse(written);
  } catch (const TError&) {
    std::abort();
  }
  if (!SameManifest(*first, *second) || second->Serialize() != written) std::abort();
  return 0;
}
