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

// Keys longer than this are looked up among the existing project folders.
inline constexpr std::size_t kProjectKeyShortLength = 200;

// Lists the names of the projects folder's immediate subfolders, in the order the file system
// gives them; nullopt when the projects folder does not exist.
using TProjectFolderLister = std::function<std::optional<std::vector<std::string>>()>;

// The name of the project folder to use for a folder path on this computer: its key, or for a
// key longer than 200 characters the first existing folder whose name is the key's first 200
// characters, "-" and more (the system never makes up such a name itself). The lister is
// called only for such long keys.
std::string ResolveProjectKey(std::string_view path,
                              const TProjectFolderLister& listProjectFolders);
