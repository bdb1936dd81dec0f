// The deflate blocks of an entry: whether written alone or among others, an entry's data are
// one raw deflate stream that zlib inflates to the input, for lengths around the block
// boundaries, with back references across blocks, compressed as well as one stream to within
// a few dozen bytes per block; a short entry is exactly what a single deflate call gives.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/deflate_pool.h"
#include "base/stream.h"
#include "base/zip_write.h"
#include "tests/base/zip_test_support.h"

namespace {

constexpr std::size_t kBlock = zip::kDeflateBlockSize;

std::string RawInflate(const std::string& deflated, std::size_t expectedSize) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  std::string out(expectedSize + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  z.avail_in = static_cast<uInt>(deflated.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&z, Z_FINISH);
  EXPECT_EQ(status, Z_STREAM_END) << "the stream must end with its final block";
  EXPECT_EQ(z.avail_in, 0u) << "nothing may follow the final block";
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return out;
}

std::string OneDeflateCall(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// The stored data of the archive's first entry.
std::string FirstEntryData(const std::string& archive) {
  const ziptest::TRawArchive raw = ziptest::ParseRaw(archive);
  const ziptest::TRawRecord& local = raw.Local.at(0);
  const std::size_t at = raw.Central.at(0).Offset + 30 + local.Name.size() + local.Extra.size();
  return archive.substr(at, raw.Central[0].CompressedSize);
}

// Gives at most a few bytes per Read, as a pipe may.
class TTrickleStream : public TViewInputStream {
public:
  using TViewInputStream::TViewInputStream;
  std::size_t Read(void* buffer, std::size_t count) override {
    return TViewInputStream::Read(buffer, std::min<std::size_t>(count, 4099));
  }
};

// Text whose later parts repeat earlier ones from just before each block boundary, so that
// only a right dictionary gives the right bytes back.
std::string RepeatsAcrossBlocks(std::size_t size) {
  std::string s = ziptest::Incompressible(size, 21);
  for (std::size_t boundary = kBlock; boundary < size; boundary += kBlock) {
    const std::size_t n = std::min<std::size_t>(5000, size - boundary);
    s.replace(boundary, n, s.substr(boundary - 20000, n));
  }
  return s;
}

TEST(ZipDeflateBlocks, InflatesToTheInput) {
  struct Row {
    const char* name;
    std::string data;
    bool trickle;
  };
  const Row rows[] = {
      {"empty", "", false},
      {"shorter than a block", ziptest::Compressible(1000), false},
      {"one block", ziptest::Compressible(kBlock), false},
      {"one block and a byte", ziptest::Compressible(kBlock + 1), false},
      {"two blocks less a byte", ziptest::Incompressible(2 * kBlock - 1), false},
      {"two blocks", ziptest::Compressible(2 * kBlock), false},
      {"two blocks and a byte", ziptest::Compressible(2 * kBlock + 1), false},
      {"four blocks", ziptest::Incompressible(4 * kBlock, 3), false},
      {"repeats across blocks", RepeatsAcrossBlocks(5 * kBlock + 77), false},
      {"zeros", std::string(3 * kBlock + 5, '\0'), false},
      {"short reads", RepeatsAcrossBlocks(3 * kBlock + 11), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TViewInputStream whole(row.data);
    TTrickleStream trickle(row.data);
    TBufferOutputStream out;
    {
      zip::TZipWriter writer(out, ziptest::FixedTime, {.Threads = 3});
      writer.AddEntry("e", row.trickle ? static_cast<TInputStream&>(trickle) : whole);
      writer.Close();
    }
    const ziptest::TRawArchive raw = ziptest::ParseRaw(out.Bytes());
    EXPECT_EQ(raw.Central.at(0).UncompressedSize, row.data.size());
    EXPECT_EQ(raw.Central[0].Crc32, crc32(0, reinterpret_cast<const Bytef*>(row.data.data()),
                                          static_cast<uInt>(row.data.size())));
    const std::string deflated = FirstEntryData(out.Bytes());
    EXPECT_TRUE(RawInflate(deflated, row.data.size()) == row.data);
    const std::size_t blocks = row.data.size() / kBlock + 1;
    EXPECT_LE(deflated.size(), OneDeflateCall(row.data).size() + 64 * blocks);
  }
}

TEST(ZipDeflateBlocks, ShortEntriesGetTheBytesOfOneDeflateCall) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{5000}, kBlock - 1}) {
    SCOPED_TRACE(size);
    const std::string data = ziptest::Compressible(size);
    const std::string archive = ziptest::WriteArchiveOnThreads({{"f", data}}, {.Threads = 2});
    EXPECT_TRUE(FirstEntryData(archive) == OneDeflateCall(data));
  }
}

// The pool wakes a waiter only for the job it waits for: every job's end must still reach its
// waiter, whichever job is waited for first and whether or not it is done by then.
TEST(ZipDeflateBlocks, EveryWaitEndsWhateverTheOrder) {
  zip::TDeflatePool pool(2);
  std::vector<std::string> inputs;
  for (std::size_t i = 0; i < 24; ++i)
    inputs.push_back(i % 3 == 0 ? ziptest::Incompressible(kBlock, static_cast<std::uint32_t>(i))
                                : ziptest::Compressible(100 * i));
  std::vector<zip::TDeflateJob> jobs(inputs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    jobs[i].In.assign(inputs[i].begin(), inputs[i].end());
    jobs[i].Size = inputs[i].size();
    jobs[i].Final = true;
    pool.Submit(jobs[i]);
  }
  pool.Await(jobs[12]);
  EXPECT_TRUE(pool.Done(jobs[12]));
  for (std::size_t i = jobs.size(); i-- > 0;) {
    SCOPED_TRACE(i);
    pool.Wait(jobs[i]);
    const std::string out(jobs[i].Out.begin(), jobs[i].Out.begin() + jobs[i].OutSize);
    EXPECT_TRUE(out == OneDeflateCall(inputs[i]));
  }
}

}  // namespace
