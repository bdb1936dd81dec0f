/*
 * Cuts a byte stream into lines over one reused block: Next consumes FBuffer from FPos to FLen and
 * calls Fill when the two meet, so a line crossing blocks gathers piecewise in the caller's
 * string.
 */
#include "storage/local/line_reader.h"

#include <cstring>

bool TLineReader::Next(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (FPos == FLen && !Fill()) return any;
    if (FSkipLf) {
      FSkipLf = false;
      // An LF at the very end of the block needs a refill first; any is still false here, so input
      // ending in CR LF yields no extra empty line.
      if (FBuffer[FPos] == '\n' && ++FPos == FLen) continue;
    }
    const char* start = FBuffer.data() + FPos;
    const char* end = FBuffer.data() + FLen;
    const char* stop = start;
    while (stop != end && *stop != '\r' && *stop != '\n') ++stop;
    line.append(start, stop);
    any = true;
    FPos = static_cast<std::size_t>(stop - FBuffer.data());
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
      const std::size_t n = FIn.Read(FBuffer.data() + FLen, FBuffer.size() - FLen);
      if (n == 0) break;
      FLen += n;
    }
    if (FLen >= 3 && std::memcmp(FBuffer.data(), "\xEF\xBB\xBF", 3) == 0) FPos = 3;
    if (FPos < FLen) return true;
    FPos = FLen = 0;
  }
  FLen = FIn.Read(FBuffer.data(), FBuffer.size());
  return FLen > 0;
}
