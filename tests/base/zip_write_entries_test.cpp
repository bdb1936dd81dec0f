// Entries deflated on a pool of threads: the archive reads back whatever the number of
// threads, its bytes are the same on any number of threads and one by one, and growth past
// the Zip64 limit and failures mid-way leave a sound archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "base/error.h"
#include "base/stream.h"
#include "base/deflate_pool.h"
#include "base/zip_write.h"
#include "tests/base/zip_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using ziptest::TFiles;

constexpr std::size_t kBlock = zip::kDeflateBlockSize;

TFiles MixedFiles() {
  TFiles files = {
      {"empty", ""},
      {"one block", ziptest::Compressible(kBlock)},
      {"one block and a byte", ziptest::Incompressible(kBlock + 1, 4)},
      {"short", "kurz"},
      {"three and a half blocks", ziptest::Compressible(3 * kBlock + kBlock / 2)},
  };
  // More short entries than blocks fit in memory at once.
  for (int i = 0; i < 40; ++i)
    files.emplace_back(std::string("many/").append(std::to_string(i)),
                       ziptest::Compressible(100 + 997 * i));
  return files;
}

TEST(ZipWriteEntries, ReadsBackTheSameOnAnyNumberOfThreads) {
  const TFiles files = MixedFiles();
  const std::string oneThread = ziptest::WriteArchiveOnThreads(files, {.Threads = 1});
  EXPECT_EQ(ziptest::ReadArchive(oneThread), files);
  for (unsigned threads : {2u, 5u}) {
    SCOPED_TRACE(threads);
    EXPECT_TRUE(ziptest::WriteArchiveOnThreads(files, {.Threads = threads}) == oneThread)
        << "the bytes must not depend on the threads";
  }
}

TEST(ZipWriteEntries, OneByOneGivesTheSameBytes) {
  const TFiles files = MixedFiles();
  EXPECT_TRUE(ziptest::WriteArchiveOnThreads(files, {.Threads = 2}) ==
              ziptest::WriteArchive(files, {.Threads = 2}));
}

TEST(ZipWriteEntries, TellsEachEntryBeforeItsFirstByte) {
  const TFiles files = MixedFiles();
  std::vector<zip::TEntryToAdd> entries;
  for (const auto& [name, content] : files)
    entries.push_back({name, [&content] { return std::make_unique<TViewInputStream>(content); }});
  TBufferOutputStream out;
  zip::TZipWriter writer(out, ziptest::FixedTime, {.Threads = 2});
  std::vector<std::size_t> told;
  writer.AddEntries(entries, [&](std::size_t i) {
    told.push_back(i);
    EXPECT_EQ(writer.EntryCount(), i) << "every entry before it is complete";
  });
  std::vector<std::size_t> expected(files.size());
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
  EXPECT_EQ(told, expected);
}

// A file that has grown past the Zip64 limit since its size was asked: the entry is written
// again with the Zip64 record, and the entries after it, read meanwhile, still come out right.
TEST(ZipWriteEntries, SourceGrowingPastTheLimitIsWrittenAgainWithZip64) {
  constexpr std::uint64_t kLimit = 4096;
  const std::string grown = ziptest::Incompressible(3 * kBlock, 9);
  int opened = 0;
  // Announces 100 bytes; delivers all of grown.
  class TUnderstated : public TViewInputStream {
  public:
    using TViewInputStream::TViewInputStream;
    std::uint64_t Size() const override { return 100; }
  };
  TFiles files = {{"before", "b"}, {"grown", grown}};
  for (int i = 0; i < 20; ++i)
    files.emplace_back(std::string("after/").append(std::to_string(i)),
                       ziptest::Compressible(3000 + i));
  std::vector<zip::TEntryToAdd> entries;
  for (const auto& [name, content] : files) {
    entries.push_back(
        {name, [&, name = name, content = &content]() -> std::unique_ptr<TInputStream> {
           if (name != "grown") return std::make_unique<TViewInputStream>(*content);
           ++opened;
           return std::make_unique<TUnderstated>(*content);
         }});
  }
  TBufferOutputStream out;
  {
    zip::TZipWriter writer(out, ziptest::FixedTime, {.Threads = 2, .Zip64Threshold = kLimit});
    writer.AddEntries(entries);
    writer.Close();
  }
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(ziptest::ReadArchive(out.Bytes()), files);
  const ziptest::TRawArchive raw = ziptest::ParseRaw(out.Bytes());
  EXPECT_EQ(raw.Local[1].Extra.size(), 20u);
  EXPECT_EQ(raw.Local[1].VersionNeeded, 45);
  EXPECT_EQ(raw.Local[2].Extra.size(), 0u);
}

// Gives its bytes, then fails, as a file on a disk that breaks does.
class TFailingStream : public TViewInputStream {
public:
  using TViewInputStream::TViewInputStream;
  std::size_t Read(void* buffer, std::size_t count) override {
    if (Position() >= kBlock) throw TError("Lesefehler");
    return TViewInputStream::Read(buffer, count);
  }
};

TEST(ZipWriteEntries, FailureKeepsTheCompletedEntriesAndTheWriterUsable) {
  const std::string twoBlocks = ziptest::Compressible(2 * kBlock);
  struct Row {
    const char* name;
    std::function<std::unique_ptr<TInputStream>()> open;
  };
  const Row rows[] = {
      {"the file cannot be opened", []() -> std::unique_ptr<TInputStream> { throw TError("weg"); }},
      {"reading fails in the second block",
       [&] { return std::make_unique<TFailingStream>(twoBlocks); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TFiles before = {{"a", "eins"}, {"b", ziptest::Compressible(kBlock + 5)}};
    std::vector<zip::TEntryToAdd> entries;
    for (const auto& [name, content] : before)
      entries.push_back({name, [&content] { return std::make_unique<TViewInputStream>(content); }});
    entries.push_back({"broken", row.open});
    entries.push_back({"never", [] { return std::make_unique<TViewInputStream>("nie"); }});
    TBufferOutputStream out;
    {
      zip::TZipWriter writer(out, ziptest::FixedTime, {.Threads = 2});
      EXPECT_THROW(writer.AddEntries(entries), TError);
      writer.AddEntry("c", "danach");
      writer.Close();
    }
    // Entries whose blocks were still on their way when the source failed are left out too.
    const TFiles read = ziptest::ReadArchive(out.Bytes());
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.back(), (std::pair<std::string, std::string>{"c", "danach"}));
    for (std::size_t i = 0; i + 1 < read.size(); ++i) EXPECT_EQ(read[i], before[i]);
  }
}

// afterBlock hears of every source byte once: the block sizes sum to the bytes of every entry,
// an entry written again (its source grew past the Zip64 limit) included, each report after
// the block's bytes are in the output.
TEST(ZipWriteEntries, AfterBlockCountsEverySourceByteOnce) {
  // Announces 100 bytes; delivers all of its view.
  class TUnderstated : public TViewInputStream {
  public:
    using TViewInputStream::TViewInputStream;
    std::uint64_t Size() const override { return 100; }
  };
  struct Row {
    const char* name;
    TFiles files;
    std::string understated;  // the entry whose source announces too little, or ""
    std::uint64_t zip64Threshold;
  };
  TFiles grown = {{"before", "b"},
                  {"grown", ziptest::Incompressible(3 * kBlock, 9)},
                  {"after", ziptest::Compressible(kBlock + 3)}};
  const Row rows[] = {
      {"mixed entries", MixedFiles(), "", zip::TWriterOptions{}.Zip64Threshold},
      // Regression: the blocks of the first pass were told again on the second.
      {"an entry written again with Zip64", grown, "grown", 4096},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<zip::TEntryToAdd> entries;
    std::uint64_t expected = 0;
    for (const auto& [name, content] : row.files) {
      expected += content.size();
      const bool understated = name == row.understated;
      entries.push_back({name, [&content, understated]() -> std::unique_ptr<TInputStream> {
                           if (understated) return std::make_unique<TUnderstated>(content);
                           return std::make_unique<TViewInputStream>(content);
                         }});
    }
    TBufferOutputStream out;
    zip::TZipWriter writer(out, ziptest::FixedTime,
                           {.Threads = 2, .Zip64Threshold = row.zip64Threshold});
    std::uint64_t counted = 0;
    std::size_t blocks = 0;
    writer.AddEntries(entries, {}, [&](std::uint64_t bytes) {
      EXPECT_LE(bytes, kBlock);
      counted += bytes;
      ++blocks;
    });
    writer.Close();
    EXPECT_EQ(counted, expected);
    EXPECT_GE(blocks, row.files.size());
    EXPECT_EQ(ziptest::ReadArchive(out.Bytes()), row.files);
  }
}

// A caller stops by raising from afterBlock: the entries completed before stay, the one in
// progress and the rest are left out, and the writer goes on with the next entry.
TEST(ZipWriteEntries, RaisingFromAfterBlockKeepsTheCompletedEntries) {
  const TFiles files = MixedFiles();
  std::vector<zip::TEntryToAdd> entries;
  for (const auto& [name, content] : files)
    entries.push_back({name, [&content] { return std::make_unique<TViewInputStream>(content); }});
  // The entries complete when each block is told, from a run that is not stopped.
  std::vector<std::size_t> completeAt;
  {
    TBufferOutputStream out;
    zip::TZipWriter writer(out, ziptest::FixedTime, {.Threads = 3});
    writer.AddEntries(entries, {},
                      [&](std::uint64_t) { completeAt.push_back(writer.EntryCount()); });
  }
  ASSERT_GT(completeAt.size(), files.size());
  struct Row {
    const char* name;
    std::size_t block;  // the block whose report raises
  };
  const std::size_t middle =
      static_cast<std::size_t>(std::find(completeAt.begin(), completeAt.end(), 4) -
                               completeAt.begin()) +
      1;
  const Row rows[] = {
      {"the first block", 0},
      {"within the blocks of a long entry", middle},
      {"the last block of all", completeAt.size() - 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBufferOutputStream out;
    {
      zip::TZipWriter writer(out, ziptest::FixedTime, {.Threads = 3});
      std::size_t block = 0;
      EXPECT_THROW_MSG(writer.AddEntries(entries, {},
                                         [&](std::uint64_t) {
                                           if (block++ == row.block) throw TError("Halt");
                                         }),
                       TError, "Halt");
      EXPECT_EQ(writer.EntryCount(), completeAt[row.block]);
      writer.AddEntry("danach", "weiter");
      writer.Close();
    }
    const auto kept = static_cast<std::ptrdiff_t>(completeAt[row.block]);
    TFiles expected(files.begin(), files.begin() + kept);
    expected.emplace_back("danach", "weiter");
    const TFiles read = ziptest::ReadArchive(out.Bytes());
    EXPECT_TRUE(read == expected) << read.size() << " entries read, " << expected.size()
                                  << " expected";
  }
  EXPECT_EQ(completeAt.back(), files.size() - 1) << "the last entry completes after its report";
}

}  // namespace
