#pragma once
// The catalogue of local sessions: every readable metadata file of the desktop application,
// joined with the Claude Code transcripts it names, newest first. It only reads.
//
// The chief header of storage/local, Claude's data on this computer (with locations.h,
// project_folder.h and running.h): it includes base/, paths/, system/ and storage/files.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/stream.h"
#include "storage/local/locations.h"

// One transcript of a session, as found in a project folder.
struct TLocalTranscript {
  std::string CliSessionId;     // the transcript id
  std::string ProjectKey;       // name of the project folder that holds it
  std::string FileName;         // full path of <ProjectsDir>\<key>\<id>.jsonl
  std::string Folder;           // full path of the companion folder <id>, or empty if none
  std::int64_t Size = 0;        // of the transcript file, as listed
  std::int64_t FolderSize = 0;  // of every file below the companion folder
};

// One local session. Not changed after the scan.
// The title shown for a session that has none, in the local list and in a package alike.
inline constexpr std::string_view kUntitled = "Ohne Titel";

class TLocalSession {
public:
  std::string SessionId;          // the key by which the export remembers ticks
  std::string Title;              // never empty
  std::string Cwd;                // working folder as Claude recorded it; may be empty
  std::string MetaFile;           // full path of the metadata file
  TAccountDir Account;            // the folder that holds the metadata file
  std::int64_t CreatedAt = 0;     // ms since 1970 UTC: createdAt, else 0
  std::int64_t LastActivity = 0;  // ms since 1970 UTC: lastActivityAt, else createdAt, else 0
  bool IsArchived = false;
  std::vector<TLocalTranscript> Transcripts;  // in the order the metadata names them
  std::int64_t Size = 0;  // metadata + transcripts + every file below their companion folders

  // The last component of Cwd, trailing separators ignored.
  std::string ProjectName() const;
};

// Owns its sessions; the objects keep their addresses for the list's lifetime.
using TSessionList = std::vector<std::unique_ptr<TLocalSession>>;

// Scans anew on the caller's thread. Unreadable metadata files are skipped; a folder that
// vanishes while it is being listed fails the scan with the listing's message. A transcript
// that several project folders hold is taken from the session's own (the key of its working
// folder), else from the one listed first.
TSessionList ScanSessions(const TLocations& loc);

// The working folder recorded in a transcript: the first non-empty top-level "cwd" among the
// first 500 lines, or empty. Throws when the file cannot be opened.
std::string ReadTranscriptCwd(std::string_view transcriptFile);

// --- Rules without file access --------------------------------------------------------------

// Fills SessionId, Title, Cwd, CreatedAt, LastActivity and IsArchived from a metadata object; every
// missing or oddly typed value takes its default. metaFileName is the file's plain name.
void ReadSessionFields(const json::Value& metadata, std::string_view metaFileName,
                       TLocalSession& session);
// cliSessionId, lastAssistantCliSessionId, then the strings of priorCliSessionIds; empty and
// repeated ids left out.
std::vector<std::string> TranscriptIdsOf(const json::Value& metadata);
// A file name without its last extension (a.b.jsonl gives a.b).
std::string WithoutExtension(std::string_view fileName);
// Newest first; equal times in no particular order.
void SortNewestFirst(TSessionList& sessions);
// ReadTranscriptCwd's reading rules applied to a stream.
std::string ReadTranscriptCwdFrom(TReadStream& in);
