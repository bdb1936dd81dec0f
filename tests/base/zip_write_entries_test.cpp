// Entries deflated on a pool of threads: the archive reads back whatever the number of
// threads, its bytes are the same on any number of threads and one by one, and growth past
// the Zip64 limit and failures mid-way leave a sound archive.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/error.h"
#include "base/stream.h"
#include "base/deflate_pool.h"
#include "base/zip_write.h"
#include "tests/base/zip_test_support.h"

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
  for (int i = 0; i < 40; ++i) files.emplace_back(std::string("many/").append(std::to_string(i)), ziptest::Compressible(100 + 997 * i));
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
  for (int i = 0; i < 20; ++i) files.emplace_back(std::string("after/").append(std::to_string(i)), ziptest::Compressible(3000 + i));
  std::vector<zip::TEntryToAdd> entries;
  for (const auto& [name, content] : files) {
    entries.push_back({name, [&, name = name, content = &content]() -> std::unique_ptr<TInputStream> {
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
  const std::string long_ = ziptest::Compressible(2 * kBlock);
  struct Row {
    const char* name;
    std::function<std::unique_ptr<TInputStream>()> open;
  };
  const Row rows[] = {
      {"the file cannot be opened", []() -> std::unique_ptr<TInputStream> { throw TError("weg"); }},
      {"reading fails in the second block",
       [&] { return std::make_unique<TFailingStream>(long_); }},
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

}  // namespace
