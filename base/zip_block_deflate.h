#pragma once
// Raw deflate of one long entry on two threads. The data are cut into blocks; each block is
// deflated on its own, primed with the last 32 KiB of the block before as its dictionary, and
// ended with a sync flush, so the blocks join into one standard raw deflate stream (closed by
// an empty final block). Compression stays what one stream gives, but for a fresh code table
// and a flush marker per block (a few dozen bytes a megabyte); the output does not depend on
// how the threads were scheduled.
#include <cstdint>
#include <memory>

#include "base/stream.h"

namespace zip {

class TBlockDeflater {
public:
  // Blocks smaller than this are not worth a second thread.
  static constexpr std::size_t kBlockSize = 1024 * 1024;

  TBlockDeflater();
  ~TBlockDeflater();
  TBlockDeflater(const TBlockDeflater&) = delete;
  TBlockDeflater& operator=(const TBlockDeflater&) = delete;

  struct TResult {
    std::uint32_t Crc32 = 0;
    std::uint64_t UncompressedSize = 0;
    std::uint64_t CompressedSize = 0;
  };
  // Reads source until Read returns 0 and writes the deflated data to out. Memory stays at a
  // few blocks, however long the source.
  TResult Deflate(TReadStream& source, TOutputStream& out);

private:
  class TBlock;
  class THelper;
  THelper* Helper();

  std::unique_ptr<TBlock> first_;
  std::unique_ptr<TBlock> second_;
  std::unique_ptr<THelper> helper_;  // after the blocks: its thread ends before they go
  bool noHelper_ = false;
};

}  // namespace zip
