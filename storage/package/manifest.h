#pragma once
// The transfer package's "manifest.json": the in-memory types, the lenient parser and the
// byte-exact indented serialisation that every package carries.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

struct TManifestTranscript {
  std::string CliSessionId;
  std::string ProjectKey;
  std::string ProjectPath;  // working folder on the source computer
  bool HasFolder = false;
  // The project whose memory belongs to the transcript when that is another project than its
  // own: the root of the repository that its working folder lies in. Empty: its own project.
  std::string MemoryProjectKey = {};
  // What Claude Code keeps beside the transcript, as far as the package holds it: the slugs
  // of its plans, whether its task lists are there, and the file names of its to-do lists.
  std::vector<std::string> Plans = {};
  bool HasTasks = false;
  std::vector<std::string> Todos = {};
};

struct TManifestProject {
  std::string ProjectKey;
  std::string ProjectPath;
};

class TManifestSession {
public:
  std::string SessionId;
  std::string AccountId;
  std::string OrgId;
  std::string Title;
  std::string Cwd;
  std::int64_t LastActivityAt = 0;  // ms since 1970 UTC; written only when above 0
  bool IsArchived = false;
  std::vector<TManifestTranscript> Transcripts;
  std::vector<std::string> FileHistory;
};

// Every field of the session as one JSON object, in the manifest's key order. The manifest
// leaves "lastActivityAt" out when it is not above 0; the command line's info shows it always.
json::Value SessionJson(const TManifestSession& s);

class TManifest {
public:
  static constexpr std::string_view kFormat = "claude-mappenzug";
  static constexpr std::int32_t kVersion = 1;

  std::string Format;
  std::int32_t Version = 0;
  std::string CreatedAt;
  std::string CreatedBy;
  std::string SourceOS;
  std::string SourceHome;
  // Claude Code's configuration folder on the source computer; empty in packages of older
  // versions, which did not record it.
  std::string SourceConfigDir;
  // Owned; other objects refer to the sessions only while the manifest lives.
  std::vector<std::unique_ptr<TManifestSession>> Sessions;
  std::vector<TManifestProject> Memories;

  // True exactly for "windows"; anything else (also a missing key) is the macOS edition.
  bool SourceWindows() const { return SourceOS == "windows"; }
  // The configuration folder that the export read: the recorded one, else the source home's
  // ".claude", where Claude Code keeps it unless told otherwise. Empty without a home.
  std::string SourceConfigFolder() const;

  // Parses the text of "manifest.json" (a leading byte-order mark is skipped). Never fails on
  // value kinds; text that is not one JSON object raises "manifest.json ist nicht lesbar.", and
  // a session id listed twice "Die Sitzung „…“ steht mehrmals in manifest.json.".
  static std::unique_ptr<TManifest> Parse(std::string_view text);

  // The UTF-8 bytes of "manifest.json" as a package carries them (CR LF, two-space
  // indentation, fixed key order).
  std::string Serialize() const;
};
