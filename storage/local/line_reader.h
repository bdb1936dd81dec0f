#pragma once
// Reading a transcript line by line from a stream without holding more than one line and one
// block: transcripts can be hundreds of megabytes.
#include <cstddef>
#include <string>
#include <vector>

#include "base/stream.h"

// Splits a stream into lines ending at CR, LF or CR LF; a UTF-8 byte-order mark is skipped.
// The stream outlives the reader. It reads blocks of ABlockSize bytes: small for a reader that
// stops after a few lines, large for one that reads a whole transcript.
class TLineReader {
public:
  explicit TLineReader(TReadStream& AIn, std::size_t ABlockSize = 4096)
      : FIn(AIn), FBuffer(ABlockSize) {}

  // The next line without its end; false at the end of the input.
  bool Next(std::string& line);

private:
  bool Fill();

  TReadStream& FIn;
  std::vector<char> FBuffer;
  std::size_t FPos = 0;
  std::size_t FLen = 0;
  bool FFirst = true;
  bool FSkipLf = false;
};
