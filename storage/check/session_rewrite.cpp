#include "storage/check/session_rewrite.h"

#include "base/error.h"
#include "base/json.h"
#include "base/text.h"
#include "paths/json_rewrite.h"

std::string RewriteSessionJson(std::string_view data, const TPathMapper& mapper) {
  json::Value metadata;
  try {
    // The catalogue lists a session whose metadata holds a bad byte, so the export packs it;
    // the import takes it the same way.
    metadata = json::Parse(text::RepairUtf8(data));
  } catch (const json::ParseError&) {
    throw TError(std::string(kSessionNotJsonText));
  }
  if (!metadata.IsObject()) throw TError(std::string(kSessionNotJsonText));
  // These tie the session to windows and tabs of the source computer's running application.
  for (const std::string_view key :
       {"bridgeSessionIds", "chromeTabGroupId", "terminalClaudeTabOrdinal"})
    metadata.RemoveFirst(key);
  return RewriteJsonPaths(json::WriteCompact(metadata), mapper);
}
