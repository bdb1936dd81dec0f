#pragma once
// Helpers of the import tests: packages written with the ZIP writer into real files, and whole
// folder trees read back as {relative path: bytes} to compare before and after a run.
#include <windows.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/stream.h"
#include "base/zip_write.h"
#include "paths/project_key.h"
#include "storage/files/run_record.h"
#include "storage/package/manifest.h"
#include "tests/storage/win_util.h"

namespace importtest {

using TTree = std::map<std::string, std::string>;

// A JSON string's content for a path: backslashes doubled.
inline std::string Escaped(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Every file below root, by its path relative to root ("\" separators).
inline void ReadTree(const std::string& root, const std::string& rel, TTree& tree) {
  WIN32_FIND_DATAW data;
  const std::string folder = rel.empty() ? root : root + "\\" + rel;
  HANDLE find = ::FindFirstFileW(wintest::Long(folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = FromWide(data.cFileName);
    if (name == "." || name == "..") continue;
    const std::string child = rel.empty() ? name : rel + "\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ReadTree(root, child, tree);
    } else {
      tree[child] = wintest::GetFile(root + "\\" + child);
    }
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
}

inline TTree ReadTree(const std::string& root) {
  TTree tree;
  ReadTree(root, "", tree);
  return tree;
}

// The files of tree whose path begins with prefix, with the prefix taken off.
inline TTree Below(const TTree& tree, const std::string& prefix) {
  TTree part;
  for (const auto& [path, bytes] : tree)
    if (path.starts_with(prefix)) part[path.substr(prefix.size())] = bytes;
  return part;
}

// expected with the run records that now holds and expected does not: every run that changes
// something leaves one in its backup folder, with times and checksums of its own, read back
// by the restore tests.
inline TTree WithNewRecords(TTree expected, const TTree& now) {
  for (const auto& [path, bytes] : now)
    if ((path == kRunRecordName || path.ends_with("\\" + std::string(kRunRecordName))) &&
        !expected.contains(path))
      expected[path] = bytes;
  return expected;
}

// tree with what differs between two runs of the same job taken out, so that the trees two
// ways of running it leave can be compared: each backup folder's name becomes
// "mappenzug-LAUF1", "mappenzug-LAUF2", ... in the order of the runs, and each record's start
// time 0.
inline TTree WithRunsNumbered(const TTree& tree) {
  const std::regex name(R"(mappenzug-\d{8}-\d{6}(-\d+)?)");
  std::set<std::string> names;
  for (const auto& [path, bytes] : tree)
    for (auto it = std::sregex_iterator(path.begin(), path.end(), name);
         it != std::sregex_iterator(); ++it)
      names.insert(it->str());
  // "-10" after "-9" never happens in a test's two or three runs.
  TTree numbered;
  for (const auto& [path, bytes] : tree) {
    std::string renamed = path;
    int n = 0;
    for (const std::string& run : names) {
      ++n;
      const std::size_t at = renamed.find(run + "\\");
      if (at != std::string::npos)
        renamed.replace(at, run.size(), "mappenzug-LAUF" + std::to_string(n));
    }
    numbered[renamed] =
        renamed.ends_with(kRunRecordName)
            ? std::regex_replace(bytes, std::regex(R"("startedAt":\d+)"), R"("startedAt":0)")
            : bytes;
  }
  return numbered;
}

// A transfer package: entries in the order added, then "manifest.json".
struct TPackage {
  TManifest Manifest;
  std::vector<std::pair<std::string, std::string>> Entries;

  void Add(std::string name, std::string bytes) {
    Entries.emplace_back(std::move(name), std::move(bytes));
  }
  void Write(const std::string& file) const {
    TBufferOutputStream out;
    {
      zip::TZipWriter writer(out, [] { return TDateTime{2026, 12, 14, 10, 45, 12}; });
      for (const auto& [name, bytes] : Entries) writer.AddEntry(name, bytes);
      writer.AddEntry("manifest.json", Manifest.Serialize());
      writer.Close();
    }
    wintest::PutFile(file, out.Bytes());
  }
};

// A copy whose manifest owns copies of the sessions.
inline TPackage Copy(const TPackage& package) {
  TPackage copy;
  const TManifest& m = package.Manifest;
  copy.Manifest.Format = m.Format;
  copy.Manifest.Version = m.Version;
  copy.Manifest.CreatedAt = m.CreatedAt;
  copy.Manifest.CreatedBy = m.CreatedBy;
  copy.Manifest.SourceOS = m.SourceOS;
  copy.Manifest.SourceHome = m.SourceHome;
  copy.Manifest.SourceConfigDir = m.SourceConfigDir;
  for (const auto& s : m.Sessions)
    copy.Manifest.Sessions.push_back(std::make_unique<TManifestSession>(*s));
  copy.Manifest.Memories = m.Memories;
  copy.Entries = package.Entries;
  return copy;
}

// A package from a Mac holding one session, "Webshop" in /Users/demo/Code/webshop, of the
// account folder accountId/orgId: its metadata and transcript, both naming that folder.
inline TPackage MacWebshopPackage(const std::string& accountId, const std::string& orgId) {
  TPackage pkg;
  TManifest& m = pkg.Manifest;
  m.Format = "claude-mappenzug";
  m.Version = 1;
  m.SourceHome = "/Users/demo";
  const std::string cwd = "/Users/demo/Code/webshop";
  auto s = std::make_unique<TManifestSession>();
  s->SessionId = "local_a";
  s->AccountId = accountId;
  s->OrgId = orgId;
  s->Title = "Webshop";
  s->Cwd = cwd;
  s->Transcripts = {{"t-a", ProjectKeyFor(cwd), cwd, false, {}}};
  m.Sessions.push_back(std::move(s));
  pkg.Add("sessions/local_a.json", "{\"cwd\":\"" + cwd + "\",\"cliSessionId\":\"t-a\"}");
  pkg.Add("projects/" + ProjectKeyFor(cwd) + "/t-a.jsonl", "{\"cwd\":\"" + cwd + "\"}\n");
  return pkg;
}

}  // namespace importtest
