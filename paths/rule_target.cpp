/*
 * Tests whether a rule's target is named from a drive or share root and turns each failing rule
 * into a German message. The steps build on one another: the syntax test serves the per-rule test,
 * that one the message list, and the joined text is what gets thrown.
 */
#include "paths/rule_target.h"

#include "base/error.h"
#include "base/text.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The part before the next separator, taken off the front of rest.
std::string_view NextName(std::string_view& rest) {
  std::size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end])) ++end;
  const std::string_view name = rest.substr(0, end);
  // The separator stays at the front of rest, so the caller has to skip it before taking the next
  // name.
  rest.remove_prefix(end);
  return name;
}

}  // namespace

bool IsFullWindowsFolder(std::string_view folder) {
  folder = text::Trim(folder);
  // After a letter and a colon the third character alone decides: "C:\x" passes, "C:x" fails.
  if (folder.size() >= 3 && IsLetter(folder[0]) && folder[1] == ':') return IsSeparator(folder[2]);
  if (folder.size() < 2 || !IsSeparator(folder[0]) || !IsSeparator(folder[1])) return false;
  std::string_view rest = folder.substr(2);
  // "\\srv\data" gives "srv" and leaves "\data"; "\\srv" leaves nothing, and remove_prefix below
  // needs at least one character.
  if (NextName(rest).empty() || rest.empty()) return false;
  rest.remove_prefix(1);
  return !NextName(rest).empty();
}

// "C:\" has three characters, hence the limit: "C:\a\" becomes "C:\a", while "C:\\" stops at
// "C:\".
std::string WithoutTrailingSeparators(std::string_view folder) {
  while (folder.size() > 3 && IsSeparator(folder.back())) folder.remove_suffix(1);
  return std::string(folder);
}

bool HasRelativeTarget(const TPathRule& rule) {
  if (text::Trim(rule.FromPath).empty() || text::Trim(rule.ToPath).empty()) return false;
  return !IsFullWindowsFolder(rule.ToPath);
}

std::vector<std::string> RelativeTargetProblems(const std::vector<TPathRule>& rules) {
  std::vector<std::string> problems;
  for (const TPathRule& rule : rules) {
    if (!HasRelativeTarget(rule)) continue;
    problems.push_back(text::Format(
        "Die Regel „%s“ → „%s“ hat kein vollständiges Ziel: Der Pfad auf diesem PC muss mit "
        "einem Laufwerk (C:\\) oder einer Freigabe (\\\\Server\\Freigabe) beginnen.",
        {text::Trim(rule.FromPath), text::Trim(rule.ToPath)}));
  }
  return problems;
}

std::string RelativeTargetsText(const std::vector<TPathRule>& rules) {
  std::string text;
  for (const std::string& problem : RelativeTargetProblems(rules))
    text += (text.empty() ? "" : "\r\n") + problem;
  return text;
}

void RequireFullTargets(const std::vector<TPathRule>& rules) {
  std::string message = RelativeTargetsText(rules);
  if (!message.empty()) throw TError(message);
}
