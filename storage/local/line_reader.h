#pragma once
// Reading a transcript line by line from a stream without holding more than one line and one
// block: transcripts can be hundreds of megabytes.
#include <cstddef>
#include <string>

#include "base/stream.h"

// Splits a stream into lines ending at CR, LF or CR LF; a UTF-8 byte-order mark is skipped.
// The stream outlives the reader.
class TLineReader {
public:
  explicit TLineReader(TReadStream& AIn) : FIn(AIn) {}

  // The next line without its end; false at the end of the input.
  bool Next(std::string& line);

private:
  static constexpr std::size_t kBufferSize = 4096;

  bool Fill();

  TReadStream& FIn;
  char FBuffer[kBufferSize];
  std::size_t FPos = 0;
  std::size_t FLen = 0;
  bool FFirst = true;
  bool FSkipLf = false;
};
