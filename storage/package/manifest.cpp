/*
 * Turns the text of a package's manifest into a TManifest and back. Parse reads the root's fields
 * and passes each session object to ParseSession, which passes its transcripts to ParseTranscript;
 * Serialize takes the opposite way through SessionJson and TranscriptToJson. A key has to be
 * handled in both directions, or it is lost when a parsed manifest is written again. The order of
 * the Add calls is the key order of the file, so moving one changes the bytes of a package.
 */
#include "storage/package/manifest.h"

#include <limits>
#include <set>

#include "base/error.h"
#include "base/json.h"
#include "base/json_read.h"
#include "base/text.h"
#include "storage/local/catalogue.h"

namespace {

std::string TextOr(const json::Value& obj, std::string_view key, std::string_view fallback) {
  return json::ReadText(obj.Find(key)).value_or(std::string(fallback));
}

bool BoolOr(const json::Value& obj, std::string_view key) {
  return json::ReadBool(obj.Find(key)).value_or(false);
}

// "version" takes integer text only. A version beyond 32 bits is still a newer version, so it
// is clamped instead of falling back to 0, which would let such a package through.
std::int32_t ReadVersion(const json::Value& obj) {
  const auto v = json::ReadWholeNumber(obj.Find("version"));
  // No value can still mean an integer, one with too many digits for ReadWholeNumber. Number text
  // without ".", "e" or "E" is taken as such and clamped by its sign: 99999999999999999999 becomes
  // 2147483647, which the package reader refuses as a newer version, while 1.5 gives 0.
  if (!v) {
    const json::Value* raw = obj.Find("version");
    const bool hugeInteger =
        raw && raw->IsNumber() && raw->Text().find_first_of(".eE") == std::string::npos;
    if (hugeInteger) {
      return raw->Text().front() == '-' ? std::numeric_limits<std::int32_t>::min()
                                        : std::numeric_limits<std::int32_t>::max();
    }
    return 0;
  }
  // Without the clamp the cast would wrap: 3000000000 would become -1294967296, which is not above
  // kVersion.
  if (*v > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (*v < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(*v);
}

// Keeps one text for each item, so the list keeps its length: the number 12 becomes "12", and an
// object or array becomes an empty string. TextItems, in contrast, drops what is no string.
std::string FileHistoryItem(const json::Value& v) {
  switch (v.GetKind()) {
    case json::Kind::String:
    case json::Kind::Number:
      return v.Text();
    case json::Kind::Boolean:
      return v.BoolValue() ? "true" : "false";
    case json::Kind::Null:
      return "null";
    default:
      return "";
  }
}

// The strings of an array; other items are passed over, since each names a file.
std::vector<std::string> TextItems(const json::Value& obj, std::string_view key) {
  std::vector<std::string> items;
  if (const json::Value* list = obj.Find(key); list && list->IsArray()) {
    for (const json::Value& item : list->Items())
      if (item.IsString()) items.push_back(item.Text());
  }
  return items;
}

TManifestTranscript ParseTranscript(const json::Value& obj, const std::string& sessionCwd) {
  TManifestTranscript t;
  t.CliSessionId = TextOr(obj, "cliSessionId", "");
  t.ProjectKey = TextOr(obj, "projectKey", "");
  // The session's folder stands in for a missing path, so ParseSession has to read "cwd" before it
  // comes to the transcripts.
  t.ProjectPath = TextOr(obj, "projectPath", sessionCwd);
  t.HasFolder = BoolOr(obj, "hasFolder");
  t.MemoryProjectKey = TextOr(obj, "memoryProjectKey", "");
  // A memory key equal to the transcript's own says nothing new. Clearing it leaves one form for
  // "its own project", so users of the field need to test for empty only.
  if (t.MemoryProjectKey == t.ProjectKey) t.MemoryProjectKey.clear();
  t.Plans = TextItems(obj, "plans");
  t.HasTasks = BoolOr(obj, "hasTasks");
  t.Todos = TextItems(obj, "todos");
  return t;
}

std::unique_ptr<TManifestSession> ParseSession(const json::Value& obj) {
  auto s = std::make_unique<TManifestSession>();
  s->SessionId = TextOr(obj, "sessionId", "");
  s->AccountId = TextOr(obj, "accountId", "");
  s->OrgId = TextOr(obj, "orgId", "");
  s->Title = TextOr(obj, "title", kUntitled);
  s->Cwd = TextOr(obj, "cwd", "");
  // 0 stands for an unknown time; Serialize leaves such a value out, so it reads back as 0.
  s->LastActivityAt = json::ReadRoundedInteger(obj.Find("lastActivityAt")).value_or(0);
  s->IsArchived = BoolOr(obj, "isArchived");
  // A missing list, or a value that is no array, gives a session without transcripts, and items
  // that are no objects are dropped without a message.
  if (const json::Value* list = obj.Find("transcripts"); list && list->IsArray()) {
    for (const json::Value& item : list->Items()) {
      if (item.IsObject()) s->Transcripts.push_back(ParseTranscript(item, s->Cwd));
    }
  }
  if (const json::Value* list = obj.Find("fileHistory"); list && list->IsArray()) {
    for (const json::Value& item : list->Items()) s->FileHistory.push_back(FileHistoryItem(item));
  }
  return s;
}

json::Value TranscriptToJson(const TManifestTranscript& t) {
  json::Value obj = json::Value::Object();
  obj.Add("cliSessionId", json::Value::String(t.CliSessionId));
  obj.Add("projectKey", json::Value::String(t.ProjectKey));
  obj.Add("projectPath", json::Value::String(t.ProjectPath));
  obj.Add("hasFolder", json::Value::Bool(t.HasFolder));
  // Only where it says more than the transcript's own key, so that packages without such
  // transcripts stay as they were.
  if (!t.MemoryProjectKey.empty() && t.MemoryProjectKey != t.ProjectKey)
    obj.Add("memoryProjectKey", json::Value::String(t.MemoryProjectKey));
  // Written only when there is something, so that a package without them has the bytes it
  // always had; a reader that does not know the keys passes over them.
  if (!t.Plans.empty()) {
    json::Value& plans = obj.Add("plans", json::Value::Array());
    for (const auto& slug : t.Plans) plans.Push(json::Value::String(slug));
  }
  if (t.HasTasks) obj.Add("hasTasks", json::Value::Bool(true));
  if (!t.Todos.empty()) {
    json::Value& todos = obj.Add("todos", json::Value::Array());
    for (const auto& name : t.Todos) todos.Push(json::Value::String(name));
  }
  return obj;
}

}  // namespace

json::Value SessionJson(const TManifestSession& s) {
  json::Value obj = json::Value::Object();
  obj.Add("sessionId", json::Value::String(s.SessionId));
  obj.Add("accountId", json::Value::String(s.AccountId));
  obj.Add("orgId", json::Value::String(s.OrgId));
  obj.Add("title", json::Value::String(s.Title));
  obj.Add("cwd", json::Value::String(s.Cwd));
  obj.Add("lastActivityAt", json::Value::Integer(s.LastActivityAt));
  obj.Add("isArchived", json::Value::Bool(s.IsArchived));
  // The reference leads to the array inside obj, so Push fills the object itself. Each array is
  // complete before the next Add to obj, and no earlier reference is used after that.
  json::Value& transcripts = obj.Add("transcripts", json::Value::Array());
  for (const auto& t : s.Transcripts) transcripts.Push(TranscriptToJson(t));
  json::Value& history = obj.Add("fileHistory", json::Value::Array());
  for (const auto& h : s.FileHistory) history.Push(json::Value::String(h));
  return obj;
}

std::unique_ptr<TManifest> TManifest::Parse(std::string_view text) {
  json::Value root;
  try {
    // One bad byte in a title must not make a whole package unreadable.
    root = json::Parse(text::RepairUtf8(text));
  } catch (const json::ParseError&) {
    // The JSON error is turned into a TError, the type the package reader also throws, so callers
    // need not know json::ParseError. A root that is no object gets the same text.
    throw TError("manifest.json ist nicht lesbar.");
  }
  if (!root.IsObject()) throw TError("manifest.json ist nicht lesbar.");

  // Format and version are only stored here. The package reader compares them after Parse has
  // returned, so a session listed twice is reported before an unknown format or a newer version.
  auto m = std::make_unique<TManifest>();
  m->Format = TextOr(root, "format", "");
  m->Version = ReadVersion(root);
  m->CreatedAt = TextOr(root, "createdAt", "");
  m->CreatedBy = TextOr(root, "createdBy", "");
  m->SourceOS = TextOr(root, "sourceOS", "macos");
  m->SourceHome = TextOr(root, "sourceHome", "");
  m->SourceConfigDir = TextOr(root, "sourceConfigDir", "");
  if (const json::Value* list = root.Find("sessions"); list && list->IsArray()) {
    // A session listed twice would be imported once, with only one of its two lists of
    // transcripts: which one is left behind is up to chance, so such a list is refused.
    std::set<std::string> ids;
    for (const json::Value& item : list->Items()) {
      if (!item.IsObject()) continue;
      auto session = ParseSession(item);
      // Sessions without an id are refused by name when they are imported.
      if (!session->SessionId.empty() && !ids.insert(session->SessionId).second)
        throw TError(text::Format("Die Sitzung „%s“ steht mehrmals in manifest.json.",
                                  {text::Visible(session->SessionId)}));
      m->Sessions.push_back(std::move(session));
    }
  }
  if (const json::Value* list = root.Find("memories"); list && list->IsArray()) {
    for (const json::Value& item : list->Items()) {
      // Memories are not checked for repeats, and an object that lacks a key is kept with an empty
      // string in its place.
      if (!item.IsObject()) continue;
      m->Memories.push_back({TextOr(item, "projectKey", ""), TextOr(item, "projectPath", "")});
    }
  }
  return m;
}

std::string TManifest::SourceConfigFolder() const {
  if (!SourceConfigDir.empty()) return SourceConfigDir;
  // Besides giving the empty result, this return guards the call of back() below, which needs a
  // non-empty string.
  if (SourceHome.empty()) return {};
  const char separator = SourceWindows() ? '\\' : '/';
  // Avoids a doubled separator. For a Windows source both slashes count as an end: "C:\Users\x"
  // gives "C:\Users\x\.claude", and "C:/Users/x/" gives "C:/Users/x/.claude". For any other source
  // "\" is an ordinary character of a name, so only "/" counts.
  const bool endsInSeparator =
      SourceHome.back() == separator || (SourceWindows() && SourceHome.back() == '/');
  return SourceHome + (endsInSeparator ? "" : std::string(1, separator)) + ".claude";
}

std::string TManifest::Serialize() const {
  json::Value root = json::Value::Object();
  root.Add("format", json::Value::String(Format));
  root.Add("version", json::Value::Integer(Version));
  root.Add("createdAt", json::Value::String(CreatedAt));
  root.Add("createdBy", json::Value::String(CreatedBy));
  root.Add("sourceOS", json::Value::String(SourceOS));
  root.Add("sourceHome", json::Value::String(SourceHome));
  // Left out when empty, so writing a manifest that was read without this key does not add it.
  if (!SourceConfigDir.empty()) root.Add("sourceConfigDir", json::Value::String(SourceConfigDir));
  json::Value& sessions = root.Add("sessions", json::Value::Array());
  for (const auto& s : Sessions) {
    // Push returns the object now inside the array, so the removal below acts on what gets
    // written. A negative time is dropped like 0 and therefore reads back as 0.
    json::Value& obj = sessions.Push(SessionJson(*s));
    if (s->LastActivityAt <= 0) obj.RemoveFirst("lastActivityAt");
  }
  json::Value& memories = root.Add("memories", json::Value::Array());
  for (const auto& p : Memories) {
    json::Value obj = json::Value::Object();
    obj.Add("projectKey", json::Value::String(p.ProjectKey));
    obj.Add("projectPath", json::Value::String(p.ProjectPath));
    memories.Push(std::move(obj));
  }
  return json::WriteIndented(root);
}
