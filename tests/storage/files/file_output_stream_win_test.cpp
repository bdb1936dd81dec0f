// TFileOutputStream on real files: writes that go back into data already on the disk or
// still in the buffer, writes larger than the buffer, truncation, the rename while still open,
// and its messages.
#include <gtest/gtest.h>

#include "base/error.h"
#include "base/zip_read.h"
#include "base/zip_write.h"
#include "storage/files/file_stream.h"
#include "system/handle_win.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Bytes that differ from position to position, so that a misplaced write shows.
std::string Pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  // The seed decides the whole sequence, so the same size and seed give the same bytes. The
  // arithmetic is unsigned and may wrap; the added 1 keeps seed 0 from starting at zero.
  std::uint32_t x = static_cast<unsigned char>(seed) * 2654435761u + 1;
  for (auto& c : bytes) {
    x = x * 1103515245u + 12345u;
    // The top byte is taken because the low bits of such a generator repeat after a few steps.
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// Kind decides which fields count. Writes go to the current position, so the 0 in second place of
// the Write steps has no effect.
struct TStep {
  enum { Write, Seek, Truncate } Kind;
  std::uint64_t Position = 0;  // Seek
  std::size_t Size = 0;        // Write
  char Seed = 0;               // Write
};

TEST(FileOutputStream, WritesLandWhereTheyBelong) {
  struct Row {
    const char* name;
    std::vector<TStep> steps;
  };
  const Row rows[] = {
      {"small writes in the buffer",
       {{TStep::Write, 0, 30, 'a'},
        {TStep::Write, 0, 100, 'b'},
        {TStep::Seek, 10},
        {TStep::Write, 0, 12, 'c'},
        {TStep::Seek, 130},
        {TStep::Write, 0, 5, 'd'}}},
      {"back into data already flushed",
       {{TStep::Write, 0, 40, 'a'},
        {TStep::Write, 0, 3 * kMiB / 2, 'b'},
        {TStep::Write, 0, kMiB / 2, 'c'},
        {TStep::Seek, 14},
        {TStep::Write, 0, 12, 'd'},
        {TStep::Seek, 2 * kMiB + 40},
        {TStep::Write, 0, 100, 'e'}}},
      {"a write larger than the buffer, then back over its start",
       {{TStep::Write, 0, 3 * kMiB, 'a'},
        {TStep::Seek, 5},
        {TStep::Write, 0, 2 * kMiB, 'b'},
        {TStep::Seek, 3 * kMiB},
        {TStep::Write, 0, 7, 'c'}}},
      {"a write that starts inside the buffer and runs past it",
       {{TStep::Write, 0, kMiB - 10, 'a'},
        {TStep::Seek, 100},
        {TStep::Write, 0, kMiB, 'b'},
        {TStep::Write, 0, 10, 'c'}}},
      {"truncation keeps what lies before the position",
       {{TStep::Write, 0, 5000, 'a'},
        {TStep::Seek, 1000},
        {TStep::Truncate},
        {TStep::Write, 0, 10, 'b'}}},
      {"truncation after a flush",
       {{TStep::Write, 0, 3 * kMiB, 'a'}, {TStep::Seek, 2 * kMiB}, {TStep::Truncate}}},
      {"nothing written", {}},
  };
  testsupport::TempDir temp;
  for (const auto& row : rows) {
    const std::string path = temp.Str() + "\\stream.bin";
    std::string expected;
    std::size_t position = 0;
    {
      TFileOutputStream out(path);
      for (const TStep& step : row.steps) {
        if (step.Kind == TStep::Seek) {
          out.Seek(step.Position);
          position = static_cast<std::size_t>(step.Position);
        } else if (step.Kind == TStep::Truncate) {
          out.Truncate();
          expected.resize(position);
        } else {
          const std::string bytes = Pattern(step.Size, step.Seed);
          out.Write(bytes.data(), bytes.size());
          if (expected.size() < position + bytes.size()) expected.resize(position + bytes.size());
          expected.replace(position, bytes.size(), bytes);
          position += bytes.size();
        }
        EXPECT_EQ(out.Position(), position) << row.name;
      }
      out.Close();
    }
    EXPECT_TRUE(wintest::GetFile(path) == expected) << row.name;
  }
}

// The ZIP writer goes back to complete each local header; entries larger than the buffer
// have their header on the disk by then.
TEST(FileOutputStream, CarriesZipArchives) {
  testsupport::TempDir temp;
  const std::string path = temp.Str() + "\\groß.zip";
  // The pattern hardly compresses, so its 2.5 MiB stay large in the archive, while the 3 MiB of x
  // shrink to very little.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"klein.txt", "Grüße"},
      {"zufall.bin", Pattern(5 * kMiB / 2, 'z')},
      {"leer.txt", ""},
      {"text.txt", std::string(3 * kMiB, 'x')},
  };
  {
    TFileOutputStream out(path);
    zip::TZipWriter writer(out, [] { return TDateTime{2025, 1, 2, 3, 4, 6}; });
    for (const auto& [name, content] : files) writer.AddEntry(name, content);
    // The writer is closed first, since it still has the central directory to write to the stream.
    writer.Close();
    out.Close();
  }
  TFileInputStream in(path);
  zip::TZipReader reader(in);
  // An ASSERT, because the loop below indexes both lists with the same number.
  ASSERT_EQ(reader.Entries().size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(reader.Entries()[i].Name, files[i].first);
    EXPECT_TRUE(reader.ReadEntry(i) == files[i].second) << files[i].first;
  }
}

TEST(FileOutputStream, CannotCreate) {
  testsupport::TempDir temp;
  const std::string path = temp.Str() + "\\fehlt\\x.zip";
  EXPECT_THROW_MSG(TFileOutputStream out(path), TError,
                   "Datei " + path +
                       " kann nicht angelegt werden: " + wintest::SystemText(ERROR_PATH_NOT_FOUND));
}

// Unshared while written, then renamed over the target and closed. A rename that fails (the
// target open in another program) leaves the target as it was and the file under its own
// name, for the caller to remove.
TEST(FileOutputStream, CloseReplacingRenamesTheOpenFile) {
  testsupport::TempDir temp;
  const std::string target = temp.Str() + "\\Paket.zip";
  const std::string temporary = target + ".mz-tmp";
  wintest::PutFile(target, "das Paket von gestern");
  {
    TFileOutputStream out(temporary, target);
    out.Write("neu", 3);
    EXPECT_THROW(TFileInputStream{temporary}, TError) << "unshared while written";
    TFileHandle reader(::CreateFileW(wintest::Long(target).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader.Valid());
    EXPECT_THROW_MSG(
        out.CloseReplacing(target, {.ToDisk = false}), TError,
        target + " kann nicht geschrieben werden: " + wintest::SystemText(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(wintest::Exists(temporary));
  }
  EXPECT_EQ(wintest::GetFile(target), "das Paket von gestern");
  {
    TFileOutputStream out(temporary, target);
    out.Write("neu", 3);
    out.CloseReplacing(target, {.ToDisk = true});
  }
  EXPECT_EQ(wintest::GetFile(target), "neu");
  EXPECT_FALSE(wintest::Exists(temporary));
}

}  // namespace
