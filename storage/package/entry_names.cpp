/*
 * Builds the names under which a package stores its parts and tests names before they are used in
 * a package or on disk. The tests split at "/" only, so a name with "\" has to pass through
 * NormalisedEntryName before IsSafeEntryName, which does not look for that character. The builders
 * join their arguments unchecked; testing ids and file names is up to the caller.
 */
#include "storage/package/entry_names.h"

#include <algorithm>

#include "base/text.h"

bool IsSafeEntryName(std::string_view name) {
  return name.find("..") == std::string_view::npos && !name.starts_with('/') &&
         name.find(':') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         text::IsValidUtf8(name);
}

std::string InvalidEntryText(std::string_view name) {
  return "Ungültiger Eintrag in der ZIP-Datei: " + text::Visible(name);
}

std::string NormalisedEntryName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    // The cast keeps UTF-8 bytes from 0x80 up from counting as control characters where char is
    // signed.
    if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

bool IsPlainRelativeName(std::string_view name) {
  for (;;) {
    const std::size_t slash = name.find('/');
    // At the last part slash is npos, and substr then takes the whole rest. An empty part fails,
    // so "/a", "a//b" and "a/" are all refused.
    if (!IsPlainName(name.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    name.remove_prefix(slash + 1);
  }
}

std::string SessionEntryName(std::string_view sessionId) {
  return "sessions/" + std::string(sessionId) + ".json";
}

std::string TranscriptEntryName(std::string_view projectKey, std::string_view cliSessionId) {
  return "projects/" + std::string(projectKey) + "/" + std::string(cliSessionId) + ".jsonl";
}

std::string TranscriptFolderPrefix(std::string_view projectKey, std::string_view cliSessionId) {
  return "projects/" + std::string(projectKey) + "/" + std::string(cliSessionId) + "/";
}

std::string HistoryPrefix(std::string_view fileHistoryId) {
  return "file-history/" + std::string(fileHistoryId) + "/";
}

std::string MemoryPrefix(std::string_view projectKey) {
  return "projects/" + std::string(projectKey) + "/memory/";
}

std::string PromptHistoryEntryName(std::string_view sessionId) {
  return "prompt-history/" + std::string(sessionId) + ".jsonl";
}

std::string PlanEntryName(std::string_view slug) { return "plans/" + std::string(slug) + ".md"; }

std::string TasksPrefix(std::string_view cliSessionId) {
  return "tasks/" + std::string(cliSessionId) + "/";
}

std::string TodoEntryName(std::string_view fileName) { return "todos/" + std::string(fileName); }
