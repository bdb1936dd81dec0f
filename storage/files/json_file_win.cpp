// Claude's JSON files read leniently: a file that cannot be read or parsed is simply absent.
#include "base/text.h"
#include "storage/files/fs.h"

std::optional<json::Value> LoadJsonObject(std::string_view path) {
  try {
    json::Value value = json::Parse(text::RepairUtf8(ReadFileBytes(path)));
    if (value.IsObject()) return value;
  } catch (const std::exception&) {
    // Unreadable or broken files simply count as absent.
  }
  return std::nullopt;
}
