// Finding the working folder recorded in a transcript without reading more of it than needed:
// Claude writes "cwd" into its first lines, and transcripts can be hundreds of megabytes.
#include "base/json_read.h"
#include "base/text.h"
#include "storage/local/catalogue.h"
#include "storage/local/line_reader.h"

namespace {

constexpr int kMaxLines = 500;

}  // namespace

std::string ReadTranscriptCwdFrom(TReadStream& in) {
  TLineReader reader(in);
  std::string line;
  for (int read = 0; read < kMaxLines && reader.Next(line); ++read) {
    // Most lines are long tool outputs; only those naming the key are worth parsing.
    if (line.find("\"cwd\"") == std::string::npos) continue;
    try {
      const json::Value value = json::Parse(text::RepairUtf8(line));
      if (!value.IsObject()) continue;
      std::string cwd = json::ReadText(value.Find("cwd")).value_or("");
      if (!cwd.empty()) return cwd;
    } catch (const json::ParseError&) {
      // Not a JSON line: passed over like any other.
    }
  }
  return {};
}
