#include "storage/local/line_reader.h"

#include <cstring>

bool TLineReader::Next(std::string& line) {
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

bool TLineReader::Fill() {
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
