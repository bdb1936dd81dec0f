/*
 * Selects, remaps, merges and removes prompt-history lines purely as text. Lines are parsed only
 * to decide about them; what is written out is their original text, except where MapHistoryLine
 * changes a project. MergeHistory reports the lines it took, and WithoutLines can take that same
 * list to remove them again. Both split the existing text with HistoryLines and end each line they
 * write with LF.
 */
#include "storage/local/prompt_history.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <tuple>

#include "base/case_fold.h"
#include "base/json.h"
#include "base/json_read.h"
#include "base/text.h"
#include "paths/path_mapper.h"

namespace {

// Broken JSON and valid JSON that is no object both give nullopt. The UTF-8 repair affects only
// the parsed value, not the caller's line.
std::optional<json::Value> ParseLine(std::string_view line) {
  try {
    json::Value v = json::Parse(text::RepairUtf8(line));
    if (v.IsObject()) return v;
  } catch (const json::ParseError&) {
  }
  return std::nullopt;
}

std::string TextOf(const json::Value& line, std::string_view key) {
  return json::ReadText(line.Find(key)).value_or("");
}

std::optional<std::int64_t> TimeOf(const json::Value& line) {
  return json::ReadRoundedInteger(line.Find("timestamp"));
}

// A line counts as there already when one of the same time, text and project is.
using TLineKey = std::tuple<std::int64_t, std::string, std::string>;

// Only the time is required: a missing display or project counts as empty text, so two lines of
// equal time lacking both have the same key.
std::optional<TLineKey> KeyOf(const json::Value& line) {
  const auto time = TimeOf(line);
  if (!time) return std::nullopt;
  return TLineKey{*time, TextOf(line, "display"), TextOf(line, "project")};
}

}  // namespace

// The views point into text, which must outlive them.
std::vector<std::string_view> HistoryLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    // Without this stop a last line lacking LF would loop forever, since npos + 1 wraps round to 0
    // and removes nothing.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool HistoryLineBelongsTo(std::string_view text, const THistorySession& session) {
  const auto line = ParseLine(text);
  if (!line) return false;
  // A textual id settles the matter alone: a foreign id is refused even if time and folder fit. An
  // id of another type falls through to those two.
  if (const json::Value* id = line->Find("sessionId"); id && id->IsString())
    return std::ranges::find(session.CliSessionIds, id->Text()) != session.CliSessionIds.end();
  const auto time = TimeOf(*line);
  if (!time || session.LastActivity <= 0 || session.Cwd.empty()) return false;
  if (*time < session.CreatedAt || *time > session.LastActivity) return false;
  return text::FoldCase(TextOf(*line, "project")) == text::FoldCase(session.Cwd);
}

std::string MapHistoryLine(std::string_view text, const TPathMapper& mapper) {
  auto line = ParseLine(text);
  if (!line) return std::string(text);
  for (auto& [key, value] : line->Members()) {
    if (key != "project" || !value.IsString()) continue;
    std::string mapped;
    // Leaving here returns the original text, so a line that needs no change is not re-serialised.
    if (!mapper.TryMap(value.Text(), mapped) || mapped == value.Text()) break;
    value = json::Value::String(std::move(mapped));
    return json::WriteCompact(*line);
  }
  return std::string(text);
}

std::string MergeHistory(std::string_view existing, const std::vector<std::string>& lines,
                         std::int32_t& added, std::vector<std::string>* taken) {
  struct TOld {
    std::string_view Text;
    std::int64_t Time;  // a line without a time takes the one before it, so it stays in place
  };
  std::vector<TOld> old;
  std::set<TLineKey> present;
  std::int64_t last = 0;
  for (std::string_view text : HistoryLines(existing)) {
    if (const auto line = ParseLine(text)) {
      if (const auto key = KeyOf(*line)) {
        present.insert(*key);
        // A running maximum keeps the stored times from falling: lines timed 10, 30, 20 are held
        // as 10, 30, 30.
        last = std::max(last, std::get<0>(*key));
      }
    }
    old.push_back({text, last});
  }
  struct TNew {
    std::int64_t Time;
    const std::string* Text;
  };
  std::vector<TNew> fresh;
  for (const std::string& text : lines) {
    const auto line = ParseLine(text);
    const auto key = line ? KeyOf(*line) : std::nullopt;
    // The insert both tests and records the key, so a repeat within lines is dropped as well as
    // one already in the file. Lines without a time are dropped too.
    if (!key || !present.insert(*key).second) continue;
    fresh.push_back({std::get<0>(*key), &text});
  }
  // Stable, so that added lines of equal time keep the order they were given in.
  std::ranges::stable_sort(fresh, {}, &TNew::Time);
  added = static_cast<std::int32_t>(fresh.size());
  // The entries of fresh point into lines, so taken must be a different vector: growing lines here
  // could leave them dangling.
  if (taken)
    for (const TNew& n : fresh) taken->push_back(*n.Text);

  std::string out;
  out.reserve(existing.size() + 256 * fresh.size());
  auto next = fresh.begin();
  for (const TOld& o : old) {
    // Strictly less puts an added line behind existing ones of the same time: 10 merged into 10,
    // 20 lands between them.
    for (; next != fresh.end() && next->Time < o.Time; ++next) out.append(*next->Text) += '\n';
    out.append(o.Text) += '\n';
  }
  for (; next != fresh.end(); ++next) out.append(*next->Text) += '\n';
  return out;
}

std::string WithoutLines(std::string_view existing, const std::vector<std::string>& lines) {
  std::vector<std::string_view> kept = HistoryLines(existing);
  for (const std::string& line : lines) {
    const auto found = std::find(kept.rbegin(), kept.rend(), std::string_view(line));
    // A reverse iterator's base() lies one element further on, hence the step by next before
    // erasing. Taking A out of A, B, A leaves A, B.
    if (found != kept.rend()) kept.erase(std::next(found).base());
  }
  std::string out;
  out.reserve(existing.size());
  for (std::string_view line : kept) out.append(line) += '\n';
  return out;
}
