// How a metadata object of the desktop application becomes a session: every key is read
// leniently, so no value of an unexpected kind ever makes the scan fail.
#include <algorithm>

#include "base/json_read.h"
#include "storage/local/catalogue.h"

namespace {

// A JSON null counts as absent everywhere.
const json::Value* Member(const json::Value& object, std::string_view key) {
  const json::Value* v = object.Find(key);
  return (v && !v->IsNull()) ? v : nullptr;
}

void AddId(std::vector<std::string>& ids, std::string id) {
  if (id.empty() || std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  ids.push_back(std::move(id));
}

}  // namespace

void ReadSessionFields(const json::Value& metadata, std::string_view metaFileName,
                       TLocalSession& session) {
  session.SessionId =
      json::ReadText(Member(metadata, "sessionId")).value_or(WithoutExtension(metaFileName));
  session.Title = json::ReadText(Member(metadata, "title")).value_or("");
  if (session.Title.empty()) session.Title = std::string(kUntitled);
  session.Cwd = json::ReadText(Member(metadata, "cwd")).value_or("");
  const std::int64_t created = json::ReadWholeNumber(Member(metadata, "createdAt")).value_or(0);
  session.CreatedAt = created;
  session.LastActivity =
      json::ReadWholeNumber(Member(metadata, "lastActivityAt")).value_or(created);
  session.IsArchived = json::ReadBool(Member(metadata, "isArchived")).value_or(false);
}

std::vector<std::string> TranscriptIdsOf(const json::Value& metadata) {
  std::vector<std::string> ids;
  for (const char* key : {"cliSessionId", "lastAssistantCliSessionId"}) {
    if (auto id = json::ReadText(Member(metadata, key))) AddId(ids, std::move(*id));
  }
  if (const json::Value* prior = Member(metadata, "priorCliSessionIds");
      prior && prior->IsArray()) {
    for (const auto& item : prior->Items())
      if (item.IsString()) AddId(ids, item.Text());
  }
  return ids;
}
