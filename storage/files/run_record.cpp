/*
 * Turns a run's header and steps into lines of compact JSON and back, and counts the files a
 * record changed. The line writers and ParseRunRecord meet in the key names and in kStepNames, so
 * a change on one side needs the same on the other. ParseRunRecord takes the first line as the
 * header and the rest as steps, and keeps the steps ahead of the first bad line.
 */
#include "storage/files/run_record.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "base/json.h"

namespace {

// The index is the value of TRunStepKind, both for writing and for reading back, so the order must
// follow the enum: "replace" at 2 is Replace.
constexpr std::string_view kStepNames[] = {"folder", "create", "replace", "remove", "removeFolder"};

json::Value Strings(const std::vector<std::string>& values) {
  json::Value list = json::Value::Array();
  for (const auto& v : values) list.Push(json::Value::String(v));
  return list;
}

std::vector<std::string> StringsOf(const json::Value* list) {
  std::vector<std::string> values;
  if (!list || !list->IsArray()) return values;
  for (const json::Value& v : list->Items())
    if (v.IsString()) values.push_back(v.Text());
  return values;
}

std::string TextOf(const json::Value& object, std::string_view key) {
  const json::Value* v = object.Find(key);
  return v && v->IsString() ? v->Text() : std::string();
}

// Gives -1 for a missing or non-numeric value: a line without "record" thus fails the version
// check, and a step without "size" reads as -1, not as an empty file's 0.
std::int64_t NumberOf(const json::Value& object, std::string_view key) {
  const json::Value* v = object.Find(key);
  if (!v || !v->IsNumber()) return -1;
  return std::strtoll(v->Text().c_str(), nullptr, 10);
}

bool ParseHeader(const json::Value& v, TRunRecordHeader& header) {
  if (!v.IsObject() || NumberOf(v, "record") != kRunRecordVersion) return false;
  header.Kind = TextOf(v, "kind");
  header.StartedAt = NumberOf(v, "startedAt");
  header.Source = TextOf(v, "source");
  header.Sessions = StringsOf(v.Find("sessions"));
  header.ConfigDir = TextOf(v, "configDir");
  header.AppDir = TextOf(v, "appDir");
  return !header.Kind.empty();
}

bool ParseStep(const json::Value& v, TRunStep& step) {
  if (!v.IsObject()) return false;
  const std::string kind = TextOf(v, "step");
  std::size_t i = 0;
  while (i < std::size(kStepNames) && kStepNames[i] != kind) ++i;
  if (i == std::size(kStepNames)) return false;
  step.Kind = static_cast<TRunStepKind>(i);
  step.Path = TextOf(v, "path");
  step.Backup = TextOf(v, "backup");
  step.Size = NumberOf(v, "size");
  step.Crc = static_cast<std::uint32_t>(std::strtoul(TextOf(v, "crc32").c_str(), nullptr, 16));
  step.Lines = StringsOf(v.Find("lines"));
  if (step.Path.empty()) return false;
  // These two have an original to bring back; without the backup's name there is no way to it, so
  // the step counts as unreadable.
  const bool backedUp = step.Kind == TRunStepKind::Replace || step.Kind == TRunStepKind::Remove;
  return !backedUp || !step.Backup.empty();
}

}  // namespace

std::string RunRecordHeaderLine(const TRunRecordHeader& header) {
  json::Value v = json::Value::Object();
  v.Add("record", json::Value::Integer(header.Version));
  v.Add("kind", json::Value::String(header.Kind));
  v.Add("startedAt", json::Value::Integer(header.StartedAt));
  v.Add("source", json::Value::String(header.Source));
  v.Add("sessions", Strings(header.Sessions));
  v.Add("configDir", json::Value::String(header.ConfigDir));
  v.Add("appDir", json::Value::String(header.AppDir));
  return json::WriteCompact(v) + "\n";
}

std::string RunStepLine(const TRunStep& step) {
  json::Value v = json::Value::Object();
  v.Add("step", json::Value::String(std::string(kStepNames[static_cast<int>(step.Kind)])));
  v.Add("path", json::Value::String(step.Path));
  if (!step.Backup.empty()) v.Add("backup", json::Value::String(step.Backup));
  if (step.Kind == TRunStepKind::Create || step.Kind == TRunStepKind::Replace) {
    // Eight hex digits and the closing zero: 0x1a2b becomes "00001a2b", which ParseStep reads back
    // in base 16.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(step.Crc));
    v.Add("size", json::Value::Integer(step.Size));
    v.Add("crc32", json::Value::String(crc));
  }
  if (!step.Lines.empty()) v.Add("lines", Strings(step.Lines));
  return json::WriteCompact(v) + "\n";
}

std::optional<TRunRecord> ParseRunRecord(std::string_view text) {
  TRunRecord record;
  if (text.find('\n') == std::string_view::npos) return record;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;  // torn: its change had not begun
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    json::Value v;
    try {
      v = json::Parse(line);
    } catch (const json::ParseError&) {
      if (first) return std::nullopt;
      break;
    }
    if (first) {
      if (!ParseHeader(v, record.Header)) return std::nullopt;
      first = false;
      continue;
    }
    TRunStep step;
    // Ends the loop rather than skipping the line, so Steps holds an unbroken sequence from the
    // run's first step.
    if (!ParseStep(v, step)) break;
    record.Steps.push_back(std::move(step));
  }
  if (first) return std::nullopt;
  return record;
}

std::uint32_t Crc32Of(std::string_view bytes, std::uint32_t crc) {
  uLong value = crc;
  while (!bytes.empty()) {
    // zlib takes the length as a uInt, narrower than size_t in 64-bit code, so long input goes in
    // pieces of at most 1 GiB, each continuing the last value: 2.5 GiB takes three calls.
    const uInt piece = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
    value = crc32(value, reinterpret_cast<const Bytef*>(bytes.data()), piece);
    bytes.remove_prefix(piece);
  }
  return static_cast<std::uint32_t>(value);
}

TRunCounts CountChanges(const TRunRecord& record) {
  TRunCounts counts;
  std::set<std::string_view> seen;
  for (const TRunStep& step : record.Steps) {
    if (step.Kind == TRunStepKind::Folder || step.Kind == TRunStepKind::RemoveFolder) continue;
    // Only a path's first step counts, as it tells what was there before the run: Create and then
    // Replace of one path adds one to Created, Remove and then Create one to Replaced.
    if (!seen.insert(step.Path).second) continue;
    ++(step.Kind == TRunStepKind::Create ? counts.Created : counts.Replaced);
  }
  return counts;
}
