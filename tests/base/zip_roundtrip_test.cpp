// Archives written by TZipWriter and read back by TZipReader; the written records checked
// byte by byte against the properties that every entry must have.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <utility>

#include "base/error.h"
#include "base/stream.h"
#include "base/zip_read.h"
#include "base/zip_write.h"
#include "tests/base/zip_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using ziptest::TFiles;

const TFiles& VariedFiles() {
  static const TFiles files = {
      {"manifest.json", "{\r\n  \"format\": \"claude-mappenzug\"\r\n}"},
      {"sessions/empty.json", ""},
      {"projects/C--Users-jürgen/€-😀.jsonl", "{\"a\":1}\n"},
      {"binary/all-bytes.bin",
       [] {
         std::string s;
         for (int i = 0; i < 256 * 4; ++i) s += static_cast<char>(i & 0xFF);
         return s;
       }()},
      {"big/compressible.jsonl", ziptest::Compressible(3 * 1024 * 1024 + 17)},
      {"big/incompressible.bin", ziptest::Incompressible(1024 * 1024 + 3)},
      {"one-byte", "x"},
  };
  return files;
}

TEST(ZipRoundTrip, VariedContentsComeBackUnchanged) {
  const std::string archive = ziptest::WriteArchive(VariedFiles());
  EXPECT_EQ(ziptest::ReadArchive(archive), VariedFiles());
}

TEST(ZipRoundTrip, EveryEntryHasThePackageProperties) {
  const std::string archive = ziptest::WriteArchive(VariedFiles());
  const ziptest::TRawArchive raw = ziptest::ParseRaw(archive);
  ASSERT_EQ(raw.Central.size(), VariedFiles().size());
  EXPECT_FALSE(raw.HasZip64End);
  EXPECT_EQ(raw.EndCount, VariedFiles().size());
  EXPECT_EQ(raw.EndCommentSize, 0);
  for (std::size_t i = 0; i < raw.Central.size(); ++i) {
    const auto& central = raw.Central[i];
    const auto& local = raw.Local[i];
    SCOPED_TRACE(central.Name);
    EXPECT_EQ(central.Name, VariedFiles()[i].first);
    EXPECT_EQ(central.VersionMadeBy, 20);  // host 0 (MS-DOS), version 2.0
    for (const auto* r : {&central, &local}) {
      EXPECT_EQ(r->VersionNeeded, 20);
      EXPECT_EQ(r->Flags, 0x0800);  // UTF-8 names, nothing else: no data descriptor
      EXPECT_EQ(r->Method, 8);
      EXPECT_EQ(r->DosTime, ziptest::kFixedDosTime);
      EXPECT_EQ(r->Extra, "");
    }
    // The local header carries the final CRC-32 and sizes.
    EXPECT_EQ(local.Crc32, central.Crc32);
    EXPECT_EQ(local.CompressedSize, central.CompressedSize);
    EXPECT_EQ(local.UncompressedSize, central.UncompressedSize);
    EXPECT_EQ(central.UncompressedSize, VariedFiles()[i].second.size());
    EXPECT_EQ(central.CommentSize, 0);
    EXPECT_EQ(central.InternalAttributes, 0);
    EXPECT_EQ(central.ExternalAttributes, 0u);
  }
  // An empty file is still deflated: the two bytes of an empty final block.
  EXPECT_EQ(raw.Central[1].CompressedSize, 2u);
}

TEST(ZipRoundTrip, DosDateTime) {
  struct Row {
    const char* name;
    TDateTime time;
    std::uint32_t expected;
  };
  const Row rows[] = {
      {"ordinary", ziptest::FixedTime(), ziptest::kFixedDosTime},
      {"odd second rounds down", {2024, 5, 6, 7, 8, 11}, ziptest::kFixedDosTime},
      {"last representable", {2107, 12, 31, 23, 59, 58}, 0xFF9FBF7D},
      {"before 1980 clamps", {1970, 1, 1, 0, 0, 0}, 0x00210000},
      {"after 2107 clamps", {2200, 1, 1, 0, 0, 0}, 0xFF9FBF7D},
  };
  for (const auto& row : rows) EXPECT_EQ(zip::DosDateTime(row.time), row.expected) << row.name;
}

TEST(ZipRoundTrip, DuplicateNamesAreAllWritten) {
  const TFiles files = {{"file-history/x/a", "1"}, {"file-history/x/a", "2"}};
  EXPECT_EQ(ziptest::ReadArchive(ziptest::WriteArchive(files)), files);
}

TEST(ZipRoundTrip, EntryStreamDeliversInPiecesAndSeeks) {
  const std::string content = ziptest::Compressible(700 * 1000);
  const std::string archive = ziptest::WriteArchive({{"a", content}, {"b", "second"}});
  TViewInputStream source(archive);
  const zip::TZipReader reader(source);
  const auto stream = reader.OpenEntry(0);
  EXPECT_EQ(stream->Size(), content.size());
  std::string first(1000, '\0');
  ReadExact(*stream, first.data(), first.size());
  EXPECT_EQ(first, content.substr(0, 1000));
  // Another entry read in between must not disturb the open stream.
  EXPECT_EQ(reader.ReadEntry(1), "second");
  stream->Seek(500 * 1000);
  EXPECT_EQ(stream->Position(), 500u * 1000);
  std::string middle(10, '\0');
  ReadExact(*stream, middle.data(), middle.size());
  EXPECT_EQ(middle, content.substr(500 * 1000, 10));
  stream->Seek(3);  // backwards: starts again
  std::string rest(content.size() - 3, '\0');
  ReadExact(*stream, rest.data(), rest.size());
  EXPECT_EQ(rest, content.substr(3));
  char more = 0;
  EXPECT_EQ(stream->Read(&more, 1), 0u);
}

// A source that pauses after each positioning, so that another thread gets there between the
// positioning and the read that relies on it, unless something keeps it out.
class TPausingSource : public TInputStream {
public:
  explicit TPausingSource(const std::string& ABytes) : FInner(ABytes) {}
  std::size_t Read(void* buffer, std::size_t count) override { return FInner.Read(buffer, count); }
  void Seek(std::uint64_t position) override {
    FInner.Seek(position);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  std::uint64_t Position() const override { return FInner.Position(); }
  std::uint64_t Size() const override { return FInner.Size(); }

private:
  TViewInputStream FInner;
};

// Entry streams of one archive read at once on several threads, each in small pieces, so that
// their reads of the shared source interleave: each gets exactly its own bytes.
TEST(ZipRoundTrip, EntriesReadOnSeveralThreadsAtOnceComeBack) {
  TFiles files;
  for (std::uint32_t i = 0; i < 8; ++i) {
    files.emplace_back("c" + std::to_string(i), ziptest::Compressible(600 * 1000 + i));
    files.emplace_back("i" + std::to_string(i), ziptest::Incompressible(300 * 1000 + i, i + 1));
  }
  const std::string archive = ziptest::WriteArchive(files);
  TPausingSource source(archive);
  const zip::TZipReader reader(source);
  std::vector<std::string> read(files.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = t; i < files.size(); i += 4) {
        try {
          const auto stream = reader.OpenEntry(i);
          std::string buffer(4096, '\0');
          while (const std::size_t got = stream->Read(buffer.data(), buffer.size()))
            read[i].append(buffer, 0, got);
        } catch (const TError& e) {
          read[i] = e.what();
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < files.size(); ++i)
    EXPECT_TRUE(read[i] == files[i].second) << files[i].first;
}

// A CSV of zero rows: deflate squeezes it so far that one input buffer of compressed bytes
// decodes to more than one read piece.
std::string ZeroRows(std::size_t size) {
  const std::string row = "0;0;0;0;0;0;0;0;0;0\n";
  std::string s;
  while (s.size() < size) s += row;
  s.resize(size);
  return s;
}

// Reads every entry through its stream in pieces of the given size.
ziptest::TFiles ReadArchiveInPieces(const std::string& archive, std::size_t piece) {
  TViewInputStream source(archive);
  const zip::TZipReader reader(source);
  ziptest::TFiles files;
  for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
    const auto stream = reader.OpenEntry(i);
    std::string content;
    std::string buffer(piece, '\0');
    while (const std::size_t got = stream->Read(buffer.data(), buffer.size()))
      content.append(buffer, 0, got);
    files.emplace_back(reader.Entries()[i].Name, std::move(content));
  }
  return files;
}

// Regression: inflate can keep decoded bytes after it took the last compressed byte, when the
// call that took it filled the output; the reader took its empty input for the data's end and
// called a whole entry damaged. Files just past a multiple of the 256 KiB read piece did it.
TEST(ZipRoundTrip, EntriesJustPastReadPiecesComeBack) {
  TFiles files;
  for (const std::size_t multiple : {1, 2, 3}) {
    for (const std::size_t past : {0, 1, 2, 5, 20, 21, 22, 100}) {
      const std::size_t size = multiple * 256 * 1024 + past;
      files.emplace_back("rows-" + std::to_string(size) + ".csv", ZeroRows(size));
    }
  }
  const std::pair<const char*, std::string> archives[] = {
      {"one by one", ziptest::WriteArchive(files)},
      {"on threads", ziptest::WriteArchiveOnThreads(files, {.Threads = 2})},
  };
  for (const auto& [writer, archive] : archives) {
    SCOPED_TRACE(writer);
    EXPECT_EQ(ziptest::ReadArchive(archive), files);
    for (const std::size_t piece : {std::size_t{1} << 16, std::size_t{1} << 18})
      EXPECT_EQ(ReadArchiveInPieces(archive, piece), files) << "pieces of " << piece;
  }
}

// What the writer writes, the reader gives back byte for byte: random contents of sizes near
// the boundaries of the reader's input buffer (64 KiB), its read piece (256 KiB) and the pool's
// block (1 MiB), written both ways, read whole and in odd pieces.
TEST(ZipRoundTrip, RandomEntriesNearBufferBoundariesComeBack) {
  std::mt19937 random(20261216);
  const std::size_t boundaries[] = {1 << 16, 1 << 18, 1 << 20};
  for (int round = 0; round < 4; ++round) {
    TFiles files;
    for (int i = 0; i < 6; ++i) {
      const std::size_t base = boundaries[random() % 3] * (1 + random() % 2);
      const std::size_t size = base - 64 + random() % 128;
      std::string content;
      switch (random() % 3) {
        case 0:
          content = ZeroRows(size);
          break;
        case 1:
          content = ziptest::Compressible(size);
          break;
        default:
          content = ziptest::Incompressible(size, static_cast<std::uint32_t>(random()));
          break;
      }
      files.emplace_back(std::string("f").append(std::to_string(i)), std::move(content));
    }
    const std::string archive = ziptest::WriteArchiveOnThreads(files, {.Threads = 2});
    EXPECT_EQ(ziptest::ReadArchive(archive), files) << "round " << round;
    EXPECT_EQ(ReadArchiveInPieces(archive, 100'003), files) << "round " << round;
    EXPECT_EQ(ReadArchiveInPieces(ziptest::WriteArchive(files), 262'147), files)
        << "round " << round;
  }
}

// Fails after handing out some bytes, like a file that becomes unreadable while it is read.
class TFailingStream : public TInputStream {
public:
  explicit TFailingStream(std::size_t AGoodBytes) : FData(ziptest::Incompressible(AGoodBytes, 9)) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    const std::size_t got = FInner.Read(buffer, count);
    if (got == 0) throw TError("Lesefehler der Quelle");
    return got;
  }
  void Seek(std::uint64_t position) override { FInner.Seek(position); }
  std::uint64_t Position() const override { return FInner.Position(); }
  std::uint64_t Size() const override { return FInner.Size() + 1000; }

private:
  std::string FData;
  TViewInputStream FInner{FData};
};

TEST(ZipRoundTrip, FailedEntryIsLeftOutAndTheArchiveStaysValid) {
  struct Row {
    const char* name;
    std::size_t goodBytes;  // larger than the rest of the archive: its remains must be cut off
  };
  for (const Row& row : {Row{"short failure", 10}, Row{"long failure", 2 * 1024 * 1024}}) {
    TBufferOutputStream out;
    {
      zip::TZipWriter writer(out, ziptest::FixedTime);
      writer.AddEntry("a.txt", "first");
      TFailingStream failing(row.goodBytes);
      EXPECT_THROW_MSG(writer.AddEntry("b.bin", failing), TError, "Lesefehler der Quelle")
          << row.name;
      writer.AddEntry("c.txt", "third");
      // No Close: the destructor closes, as when the export is abandoned by an exception.
    }
    EXPECT_EQ(ziptest::ReadArchive(out.Bytes()), (TFiles{{"a.txt", "first"}, {"c.txt", "third"}}))
        << row.name;
    EXPECT_LT(out.Bytes().size(), 1000u) << row.name;
  }
}

TEST(ZipRoundTrip, TooLongNameIsRefused) {
  TBufferOutputStream out;
  zip::TZipWriter writer(out, ziptest::FixedTime);
  EXPECT_THROW_MSG(writer.AddEntry(std::string(70000, 'a'), "x"), TError,
                   "Der Name des ZIP-Eintrags ist zu lang: " + std::string(260, 'a'));
  writer.Close();
  EXPECT_EQ(ziptest::ReadArchive(out.Bytes()), TFiles{});
}

TEST(ZipRoundTrip, EmptyArchive) {
  const std::string archive = ziptest::WriteArchive({});
  EXPECT_EQ(archive.size(), 22u);
  EXPECT_EQ(ziptest::ReadArchive(archive), TFiles{});
}

}  // namespace
