#include "paths/project_key.h"

#include <cstdint>

#include "base/text.h"

std::string ProjectKeyFor(std::string_view path) {
  const std::u16string units = text::ToUtf16(path);
  // Prefilled with dashes, so the loop copies only what is kept: C:\a_b gives C--a-b.
  std::string key(units.size(), '-');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) {
      key[i] = static_cast<char>(u);
    }
  }
  return key;
}

std::string ProjectKeyHash(std::string_view path) {
  // Unsigned arithmetic wraps exactly as the signed 32-bit one does, without its undefined
  // overflow.
  std::uint32_t h = 0;
  for (const char16_t c : text::ToUtf16(path)) h = h * 31u + c;
  // The magnitude of the signed value; for -2^31 that is 2^31, which fits in 32 unsigned bits.
  std::uint32_t magnitude = (h & 0x80000000u) != 0 ? 0u - h : h;
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % 36]);
    magnitude /= 36;
  } while (magnitude != 0);
  return digits;
}

std::string ClaudeProjectKey(std::string_view path) {
  std::string key = ProjectKeyFor(path);
  // A key is ASCII only, so its bytes are its UTF-16 code units.
  if (key.size() <= kProjectKeyShortLength) return key;
  key.resize(kProjectKeyShortLength);
  return key + "-" + ProjectKeyHash(path);
}

bool ProjectKeyFits(std::string_view key, std::string_view path) {
  const std::string full = ProjectKeyFor(path);
  if (key == full) return true;
  if (full.size() <= kProjectKeyShortLength) return false;
  const std::string prefix = full.substr(0, kProjectKeyShortLength) + "-";
  return key.size() > prefix.size() && key.starts_with(prefix);
}

std::string ResolveProjectKey(std::string_view path, const TProjectFolderLister& listProjectFolders,
                              const TProjectFolderOwner& isPathsFolder) {
  std::string key = ClaudeProjectKey(path);
  if (key.size() <= kProjectKeyShortLength) return key;
  const std::optional<std::vector<std::string>> folders = listProjectFolders();
  if (!folders) return key;
  for (const std::string& name : *folders)
    if (name == key) return key;
  // Another build's suffix, or the full key an older import wrote: only the transcripts can
  // tell this path's folder from another project's with the same prefix.
  for (const std::string& name : *folders)
    if (ProjectKeyFits(name, path) && isPathsFolder(name)) return name;
  return key;
}
