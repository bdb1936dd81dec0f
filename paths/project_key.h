#pragma once
// The project-key rule: how a project's folder path names its folder below Claude Code's
// projects folder.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every UTF-16 code unit other than an ASCII letter or digit becomes "-" (a character outside
// the BMP gives two); letters keep their case. No truncation, no hash.
std::string ProjectKeyFor(std::string_view path);

// Keys longer than this are shortened and told apart by a hash of the path.
inline constexpr std::size_t kProjectKeyShortLength = 200;

// Claude Code's hash of a path: h = h * 31 + c over its UTF-16 code units, wrapping in signed
// 32 bits, written as |h| in base 36 (digits 0-9a-z; |-2^31| is 2^31).
std::string ProjectKeyHash(std::string_view path);

// The name Claude Code gives the project folder of path: ProjectKeyFor(path) up to 200
// characters, else its first 200 characters, "-" and ProjectKeyHash(path).
std::string ClaudeProjectKey(std::string_view path);

// Whether key may name the project folder of path: its full key, Claude's name for it, or for
// a long key its first 200 characters, "-" and some other suffix (builds of Claude may hash
// otherwise). Only a witness for which of two paths a folder stands for, never a proof.
bool ProjectKeyFits(std::string_view key, std::string_view path);

// Lists the names of the projects folder's immediate subfolders, in the order the file system
// gives them; nullopt when the projects folder does not exist.
using TProjectFolderLister = std::function<std::optional<std::vector<std::string>>()>;
// Whether the transcripts in the named project folder record path's folder as their working
// folder.
using TProjectFolderOwner = std::function<bool(const std::string& folderName)>;

// The name of the project folder to use for a folder path on this computer: its key, or for a
// key longer than 200 characters an existing folder that is this path's (named by Claude's rule
// or, among those with the same 200-character prefix, one whose transcripts were made in path),
// else Claude's name for it. A folder of another project that shares the prefix is never taken.
// The lister and the owner test are called only for such long keys.
std::string ResolveProjectKey(std::string_view path, const TProjectFolderLister& listProjectFolders,
                              const TProjectFolderOwner& isPathsFolder);
