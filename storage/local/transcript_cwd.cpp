// Finding the working folder recorded in a transcript without reading more of it than needed:
// Claude writes "cwd" into its first lines, and transcripts can be hundreds of megabytes.
#include <cstring>

#include "base/json_read.h"
#include "base/text.h"
#include "storage/local/catalogue.h"

namespace {

constexpr int kMaxLines = 500;
constexpr std::size_t kBufferSize = 4096;

// Splits a stream into lines ending at CR, LF or CR LF; a UTF-8 byte-order mark is skipped.
class TLineReader {
public:
  explicit TLineReader(TReadStream& AIn) : FIn(AIn) {}

  // The next line without its end; false at the end of the input.
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (FPos == FLen && !Fill()) return any;
      if (FSkipLf) {
        FSkipLf = false;
        if (FBuffer[FPos] == '\n' && ++FPos == FLen) continue;
      }
      const char* start = FBuffer + FPos;
      const char* end = FBuffer + FLen;
      const char* stop = start;
      while (stop != end && *stop != '\r' && *stop != '\n') ++stop;
      line.append(start, stop);
      any = true;
      FPos = static_cast<std::size_t>(stop - FBuffer);
      if (stop != end) {
        FSkipLf = *stop == '\r';
        ++FPos;
        return true;
      }
    }
  }

private:
  bool Fill() {
    FPos = FLen = 0;
    if (FFirst) {
      FFirst = false;
      // Enough bytes to recognise the byte-order mark even from a stream that hands out less.
      while (FLen < 3) {
        const std::size_t n = FIn.Read(FBuffer + FLen, kBufferSize - FLen);
        if (n == 0) break;
        FLen += n;
      }
      if (FLen >= 3 && std::memcmp(FBuffer, "\xEF\xBB\xBF", 3) == 0) FPos = 3;
      if (FPos < FLen) return true;
      FPos = FLen = 0;
    }
    FLen = FIn.Read(FBuffer, kBufferSize);
    return FLen > 0;
  }

  TReadStream& FIn;
  char FBuffer[kBufferSize];
  std::size_t FPos = 0;
  std::size_t FLen = 0;
  bool FFirst = true;
  bool FSkipLf = false;
};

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
