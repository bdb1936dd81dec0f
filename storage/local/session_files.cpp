#include "storage/local/session_files.h"

#include <optional>
#include <set>

#include "base/json.h"
#include "base/text.h"
#include "storage/local/line_reader.h"

namespace {

constexpr std::string_view kSlugKey = "\"slug\"";
// The whole transcript is read: in large blocks, as the export reads it to pack it.
constexpr std::size_t kBlockSize = 256 * 1024;

// The string value that starts after the key at pos, or nothing when the value is no string.
std::optional<std::string> StringValueAfterKey(std::string_view line, std::size_t pos) {
  std::size_t i = pos + kSlugKey.size();
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i == line.size() || line[i] != ':') return std::nullopt;
  ++i;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i == line.size() || line[i] != '"') return std::nullopt;
  std::size_t end = i + 1;
  while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
  if (end >= line.size()) return std::nullopt;
  try {
    const json::Value value = json::Parse(text::RepairUtf8(line.substr(i, end + 1 - i)));
    if (value.IsString()) return value.Text();
  } catch (const json::ParseError&) {
    // A broken escape: no slug.
  }
  return std::nullopt;
}

// The line's top-level "slug" string. The line is walked only up to each place where the key
// occurs, to learn whether it stands there as a key of the line's own object: the same key
// inside a tool's result means something else.
std::optional<std::string> TopLevelSlug(std::string_view line) {
  int depth = 0;
  bool inString = false;
  std::size_t i = 0;
  for (std::size_t found = line.find(kSlugKey); found != std::string_view::npos;
       found = line.find(kSlugKey, found + 1)) {
    for (; i < found; ++i) {
      const char c = line[i];
      if (inString) {
        if (c == '\\') {
          ++i;
        } else if (c == '"') {
          inString = false;
        }
      } else if (c == '"') {
        inString = true;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        --depth;
      }
    }
    // An escape just before the key took its quote: i passed found.
    if (i != found || inString || depth != 1) continue;
    if (auto slug = StringValueAfterKey(line, found)) return slug;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> ReadTranscriptSlugsFrom(TReadStream& in) {
  TLineReader reader(in, kBlockSize);
  std::vector<std::string> slugs;
  std::set<std::string> seen;
  std::string line;
  while (reader.Next(line)) {
    const auto slug = TopLevelSlug(line);
    if (slug && !slug->empty() && seen.insert(*slug).second) slugs.push_back(*slug);
  }
  return slugs;
}

std::string PlanFileName(std::string_view slug) { return std::string(slug) + ".md"; }

bool IsTodoFileOf(std::string_view fileName, std::string_view cliSessionId) {
  const std::string prefix = std::string(cliSessionId) + "-agent-";
  constexpr std::string_view kExtension = ".json";
  if (fileName.size() <= prefix.size() + kExtension.size() || !fileName.starts_with(prefix))
    return false;
  return text::AsciiLower(fileName.substr(fileName.size() - kExtension.size())) == kExtension;
}
