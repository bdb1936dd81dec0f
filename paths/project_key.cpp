#include "paths/project_key.h"

#include "base/text.h"

std::string ProjectKeyFor(std::string_view path) {
  const std::u16string units = text::ToUtf16(path);
  std::string key(units.size(), '-');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) {
      key[i] = static_cast<char>(u);
    }
  }
  return key;
}

std::string ResolveProjectKey(std::string_view path,
                              const TProjectFolderLister& listProjectFolders) {
  std::string key = ProjectKeyFor(path);
  // A key is ASCII only, so its bytes are its UTF-16 code units.
  if (key.size() <= kProjectKeyShortLength) return key;
  const std::string keyPrefix = key.substr(0, kProjectKeyShortLength) + "-";
  const std::optional<std::vector<std::string>> folders = listProjectFolders();
  if (!folders) return key;
  for (const std::string& name : *folders) {
    if (name.starts_with(keyPrefix)) return name;
  }
  return key;
}
