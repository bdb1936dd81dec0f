// The rules about the text of Git's ".git" and "commondir" files. No operating-system call here.
#include <string>
#include <vector>

#include "base/text.h"
#include "storage/files/fs.h"
#include "storage/local/repository_root.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The first line without the blanks around it; Git writes a line end, editors may add a
// byte-order mark or a carriage return.
std::string_view FirstLine(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The length of path's root: "C:\" (3), "\\server\share\" for a UNC path, "\" for a path rooted
// on the current drive (1); 0 for a relative path.
std::size_t RootLength(std::string_view path) {
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':')
    return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    std::size_t end = 2;
    for (int part = 0; part < 2 && end < path.size(); ++part) {
      while (end < path.size() && !IsSeparator(path[end])) ++end;
      if (end < path.size()) ++end;
    }
    return end;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

// name taken from base when it is relative, in Windows form, "." and ".." resolved; a ".."
// above the root stays at the root.
std::string Resolve(std::string_view base, std::string_view name) {
  const std::string whole =
      RootLength(name) > 0 ? std::string(name) : std::string(base) + "\\" + std::string(name);
  const std::size_t rootLength = RootLength(whole);
  std::string root = whole.substr(0, rootLength);
  for (char& c : root)
    if (c == '/') c = '\\';
  std::vector<std::string_view> parts;
  const std::string_view rest = std::string_view(whole).substr(rootLength);
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view part = rest.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += parts[i];
  }
  return out;
}

}  // namespace

std::optional<std::string> GitFileTarget(std::string_view folder, std::string_view text) {
  std::string_view line = FirstLine(text);
  constexpr std::string_view kPrefix = "gitdir:";
  if (!line.starts_with(kPrefix)) return std::nullopt;
  line = FirstLine(line.substr(kPrefix.size()));
  if (line.empty()) return std::nullopt;
  return Resolve(folder, line);
}

std::optional<std::string> CommonGitFolder(std::string_view gitDir, std::string_view text) {
  const std::string_view line = FirstLine(text);
  if (line.empty()) return std::nullopt;
  return Resolve(gitDir, line);
}

std::optional<std::string> RootOfGitFolder(std::string_view gitFolder) {
  const std::size_t slash = gitFolder.rfind('\\');
  if (slash == std::string_view::npos) return std::nullopt;
  if (!text::EqualsIgnoreAsciiCase(gitFolder.substr(slash + 1), ".git")) return std::nullopt;
  return ParentFolder(gitFolder);
}

std::optional<std::string> SearchParent(std::string_view folder) {
  const std::size_t rootLength = RootLength(folder);
  if (rootLength < 3) return std::nullopt;  // relative, or rooted on no named drive
  std::string_view rest = folder.substr(rootLength);
  while (!rest.empty() && IsSeparator(rest.back())) rest.remove_suffix(1);
  if (rest.empty()) return std::nullopt;
  const std::size_t slash = rest.find_last_of("\\/");
  if (slash == std::string_view::npos) return std::string(folder.substr(0, rootLength));
  return std::string(folder.substr(0, rootLength + slash));
}
