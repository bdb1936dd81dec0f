// Zip64: written only where the format needs it, also for sources that deliver another amount
// than they announced; the many-entries case for real, the 4 GiB cases with a lowered limit.
#include <gtest/gtest.h>

#include <vector>

#include "base/stream.h"
#include "base/zip_read.h"
#include "base/zip_write.h"
#include "tests/base/zip_test_support.h"

namespace {

using ziptest::TFiles;

// Announces one size and delivers, on each pass from the start, the next of a list of
// lengths, as a file does that grows or shrinks while it is being read.
class TChangingStream : public TInputStream {
public:
  // The members get their initial values before this body runs, so Start() counts the first pass
  // and Passes() is already 1 before any read. The list must not be empty, or at() in Start()
  // throws.
  TChangingStream(std::uint64_t AAnnounced, std::vector<std::size_t> ALengths)
      : FAnnounced(AAnnounced), FLengths(std::move(ALengths)) {
    Start();
  }
  std::size_t Read(void* buffer, std::size_t count) override { return FView.Read(buffer, count); }
  void Seek(std::uint64_t position) override {
    // Only a seek to the very beginning opens a new pass with new content; any other seek moves
    // within the current one. Passes() is therefore one more than the number of rewinds to 0.
    if (position == 0) Start();
    FView.Seek(position);
  }
  std::uint64_t Position() const override { return FView.Position(); }
  std::uint64_t Size() const override { return FAnnounced; }
  std::size_t Passes() const { return FPass; }
  const std::string& Content() const { return FContent; }

private:
  void Start() {
    // Once the list is used up, its last length repeats: {100, 10000} gives 100, 10000, 10000 for
    // three passes.
    const std::size_t length = FLengths.at(std::min(FPass, FLengths.size() - 1));
    FContent = ziptest::Incompressible(length, static_cast<std::uint32_t>(FPass + 3));
    // The view is rebuilt after each change of FContent, so that it covers the new bytes and
    // begins at their start.
    FView = TViewInputStream(FContent);
    ++FPass;
  }

  std::uint64_t FAnnounced;
  std::vector<std::size_t> FLengths;
  std::string FContent;
  // Must stay declared after FContent, from which it is initialised.
  TViewInputStream FView{FContent};
  std::size_t FPass = 0;
};

constexpr std::uint64_t kLimit = 4096;

TEST(ZipZip64, ChangingSourceGetsZip64ExactlyWhenItEndsUpNeedingIt) {
  struct Row {
    const char* name;
    std::uint64_t announced;
    std::vector<std::size_t> lengths;
    bool zip64;
    std::size_t passes;
  };
  // Each pass is written either with or without Zip64, and a mismatch costs another one. In
  // "shrinks, then grows again" the announced 10000 calls for Zip64 but 100 bytes arrive; the
  // second pass, without it, receives 10000; the third has it again and stands. A third pass is
  // final even if it turns out small.
  const Row rows[] = {
      {"small as announced", 100, {100}, false, 1},
      {"large as announced", 10000, {10000}, true, 1},
      {"grows past the limit unannounced", 100, {10000}, true, 2},
      {"announced large, stays small", 10000, {100}, false, 2},
      {"shrinks, then grows again", 10000, {100, 10000}, true, 3},
      {"keeps changing: the third pass keeps Zip64", 10000, {100, 10000, 100}, true, 3},
      {"empty, announced large", 10000, {0}, false, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TChangingStream source(row.announced, row.lengths);
    TBufferOutputStream out;
    {
      zip::TZipWriter writer(out, ziptest::FixedTime, {.Zip64Threshold = kLimit});
      // The neighbours show whether bytes of a repeated pass stayed behind or shifted what
      // follows: "after" must still be found and read.
      writer.AddEntry("before", "b");
      writer.AddEntry("growing.jsonl", source);
      writer.AddEntry("after", "a");
      writer.Close();
    }
    EXPECT_EQ(source.Passes(), row.passes);
    // Content() holds the last pass alone, so the archive must contain exactly that one.
    EXPECT_EQ(ziptest::ReadArchive(out.Bytes()),
              (TFiles{{"before", "b"}, {"growing.jsonl", source.Content()}, {"after", "a"}}));
    const ziptest::TRawArchive raw = ziptest::ParseRaw(out.Bytes());
    const auto& local = raw.Local[1];
    // 20 bytes are a 2-byte id, a 2-byte length and the two 8-byte sizes.
    EXPECT_EQ(local.Extra.size(), row.zip64 ? 20u : 0u);
    EXPECT_EQ(local.VersionNeeded, row.zip64 ? 45 : 20);
    // With Zip64 the 32-bit field holds only the marker, and the real size stands in the extra
    // field.
    EXPECT_EQ(local.CompressedSize, row.zip64 ? 0xFFFFFFFF : raw.Central[1].CompressedSize);
    EXPECT_EQ(raw.Central[1].VersionNeeded, row.zip64 ? 45 : 20);
  }
}

TEST(ZipZip64, OffsetsAndDirectoryBeyondTheLimit) {
  TFiles files;
  for (int i = 0; i < 5; ++i) {
    files.emplace_back(std::string("f").append(std::to_string(i)),
                       ziptest::Incompressible(1500, static_cast<std::uint32_t>(i)));
  }
  const std::string archive = ziptest::WriteArchive(files, {.Zip64Threshold = kLimit});
  EXPECT_EQ(ziptest::ReadArchive(archive), files);
  const ziptest::TRawArchive raw = ziptest::ParseRaw(archive);
  // Five entries of about 1550 bytes put the directory near 7750, itself past the limit.
  EXPECT_TRUE(raw.HasZip64End);
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].first);
    const bool farOffset = i >= 3;  // 3 * (about 1550 bytes) lies beyond 4096
    EXPECT_EQ(raw.Central[i].Offset == 0xFFFFFFFF, farOffset);
    // 4 bytes of id and length plus the 8-byte offset; sizes of 1500 stay below the limit and are
    // not repeated here.
    EXPECT_EQ(raw.Central[i].Extra.size(), farOffset ? 12u : 0u);
    EXPECT_EQ(raw.Central[i].VersionNeeded, farOffset ? 45 : 20);
    EXPECT_EQ(raw.Local[i].Extra, "");  // a local header never holds the offset
  }
}

TFiles ManyEntries(std::size_t count) {
  TFiles files;
  files.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    files.emplace_back("e/" + std::to_string(i), std::to_string(i % 7));
  return files;
}

TEST(ZipZip64, EntryCountBoundary) {
  struct Row {
    std::size_t count;
    bool zip64;
  };
  // The 16-bit count field reserves 65535 (0xFFFF) as the Zip64 marker, so 65534 is the largest
  // count it can state itself.
  for (const Row& row : {Row{65534, false}, Row{65535, true}}) {
    SCOPED_TRACE(row.count);
    const TFiles files = ManyEntries(row.count);
    const std::string archive = ziptest::WriteArchive(files);
    const ziptest::TRawArchive raw = ziptest::ParseRaw(archive);
    EXPECT_EQ(raw.HasZip64End, row.zip64);
    EXPECT_EQ(raw.EndCount, row.zip64 ? 0xFFFF : row.count);
    for (const auto& r : raw.Central) ASSERT_EQ(r.Extra, "");  // only the end records change
    TViewInputStream source(archive);
    const zip::TZipReader reader(source);
    // Stops the test on a wrong count, since the lines below rely on the last entry.
    ASSERT_EQ(reader.Entries().size(), row.count);
    EXPECT_EQ(reader.Entries().back().Name, files.back().first);
    EXPECT_EQ(reader.ReadEntry(row.count - 1), files.back().second);
  }
}

}  // namespace

namespace {

// The stored bytes that a part of an entry stands for, as progress counts them: in proportion
// and exact beyond 4 GiB, where the product of two sizes no longer fits in 64 bits.
TEST(ZipZip64, StoredShareOfSizesBeyondTheLimit) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  constexpr std::uint64_t kMax = UINT64_MAX;
  struct Row {
    const char* name;
    std::uint64_t stored, size, done;
    std::uint64_t expected;
  };
  // The quarter is 1001 * 1000 / 4000 = 250.25, hence 250. For 8 GiB, 5 * 6 / 8 = 3.75 GiB, though
  // the product 30 * 2^60 already exceeds 2^64. The last row also rules out double, which would
  // round 2^64 - 2 up to 2^64.
  const Row rows[] = {
      {"an empty entry is all stored bytes", 20, 0, 0, 20},
      {"nothing read", 1000, 4000, 0, 0},
      {"a quarter, rounded down", 1001, 4000, 1000, 250},
      {"all read", 1000, 4000, 4000, 1000},
      {"read beyond the recorded size", 1000, 4000, 9000, 1000},
      {"stored larger than its size", 5000, 1000, 500, 2500},
      {"three quarters of 8 GiB", 5 * kGiB, 8 * kGiB, 6 * kGiB, 15 * kGiB / 4},
      {"a byte of 6 GiB", 6 * kGiB, 6 * kGiB, 1, 1},
      {"all but a byte of 6 GiB", 6 * kGiB, 6 * kGiB, 6 * kGiB - 1, 6 * kGiB - 1},
      {"half of 2^63 stored, 2^62 of 2^63 read", std::uint64_t{1} << 63, std::uint64_t{1} << 63,
       std::uint64_t{1} << 62, std::uint64_t{1} << 62},
      {"near 2^64, never past the stored bytes", kMax, kMax, kMax - 1, kMax - 1},
  };
  for (const Row& row : rows)
    EXPECT_EQ(zip::StoredShare(row.stored, row.size, row.done), row.expected) << row.name;
}

}  // namespace
