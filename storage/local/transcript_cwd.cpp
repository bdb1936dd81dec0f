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
  explicit TLineReader(TReadStream& in) : in_(in) {}

  // The next line without its end; false at the end of the input.
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (pos_ == len_ && !Fill()) return any;
      if (skipLf_) {
        skipLf_ = false;
        if (buffer_[pos_] == '\n' && ++pos_ == len_) continue;
      }
      const char* start = buffer_ + pos_;
      const char* end = buffer_ + len_;
      const char* stop = start;
      while (stop != end && *stop != '\r' && *stop != '\n') ++stop;
      line.append(start, stop);
      any = true;
      pos_ = static_cast<std::size_t>(stop - buffer_);
      if (stop != end) {
        skipLf_ = *stop == '\r';
        ++pos_;
        return true;
      }
    }
  }

private:
  bool Fill() {
    pos_ = len_ = 0;
    if (first_) {
      first_ = false;
      // Enough bytes to recognise the byte-order mark even from a stream that hands out less.
      while (len_ < 3) {
        const std::size_t n = in_.Read(buffer_ + len_, kBufferSize - len_);
        if (n == 0) break;
        len_ += n;
      }
      if (len_ >= 3 && std::memcmp(buffer_, "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
      if (pos_ < len_) return true;
      pos_ = len_ = 0;
    }
    len_ = in_.Read(buffer_, kBufferSize);
    return len_ > 0;
  }

  TReadStream& in_;
  char buffer_[kBufferSize];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool first_ = true;
  bool skipLf_ = false;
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
