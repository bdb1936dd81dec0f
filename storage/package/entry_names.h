#pragma once
// Which entry names a transfer package may hold, and which of its ids and names may become
// local names. The reader refuses a package with any other entry name and the import one with
// any other id; the export checks every name and id with the same rules before it writes
// anything, so it never writes a package that cannot be opened or imported.
#include <string>
#include <string_view>

// A name ("/"-separated, as normalised) that cannot leave the target folder or address
// something other than a plain file below it: no ".." anywhere (the check does not look at
// path components), no leading "/", no ":" (drive or stream), no NUL byte (the operating
// system would cut the name there, so a different file than the one named would be written),
// and well-formed UTF-8: read to disk, each ill-formed sequence would become U+FFFD, so two
// such names could name one file, and which content lands there would depend on their order.
// Well-formed names are equal in UTF-16 exactly when their bytes are, so a package lists every
// name once.
bool IsSafeEntryName(std::string_view name);

// The refusal of an entry name that IsSafeEntryName refuses, with the name as text::Visible
// shows it.
std::string InvalidEntryText(std::string_view name);

// The name with every "\" made "/", as the reader indexes and checks names.
std::string NormalisedEntryName(std::string name);

// Whether an id from the manifest may name one file or folder: not empty, not "." or "..",
// without "/", "\", ":" and control characters.
bool IsPlainName(std::string_view name);
// Whether a "/"-separated name below an entry prefix consists of plain names only.
bool IsPlainRelativeName(std::string_view name);

// Where a package keeps what belongs to a session: its metadata, a transcript and the
// transcript's companion folder, a file-history folder, a project's memory folder, and
// its prompt history.
// Prefixes end in "/".
std::string SessionEntryName(std::string_view sessionId);
std::string TranscriptEntryName(std::string_view projectKey, std::string_view cliSessionId);
std::string TranscriptFolderPrefix(std::string_view projectKey, std::string_view cliSessionId);
std::string HistoryPrefix(std::string_view fileHistoryId);
std::string MemoryPrefix(std::string_view projectKey);
// The session's lines of Claude Code's prompt history, as that file holds them.
std::string PromptHistoryEntryName(std::string_view sessionId);
// What Claude Code keeps beside a transcript: the plan of a slug, the transcript's task lists
// and one of its to-do lists by file name.
std::string PlanEntryName(std::string_view slug);
std::string TasksPrefix(std::string_view cliSessionId);
std::string TodoEntryName(std::string_view fileName);
