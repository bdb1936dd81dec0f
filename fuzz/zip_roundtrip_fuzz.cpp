// Writes a random set of files through the writer, one by one and on the pool of threads, and
// reads every entry back, whole and as a stream in odd pieces: what the writer writes, the
// reader must give back byte for byte. Sizes gather around the buffer and block boundaries of
// both sides (64 KiB, 256 KiB, 1 MiB), where a piece ends exactly as the data do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/date_time.h"
#include "base/stream.h"
#include "base/zip_read.h"
#include "base/zip_write.h"

namespace {

using TFiles = std::vector<std::pair<std::string, std::string>>;

// Takes bytes from the fuzzer's input; zeros once it is used up.
class TInput {
public:
  TInput(const std::uint8_t* AData, std::size_t ASize) : FData(AData), FSize(ASize) {}
  std::uint32_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  std::uint32_t Word() { return Byte() | Byte() << 8; }

private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
};

std::string Content(TInput& in, std::size_t size) {
  std::string s;
  s.reserve(size);
  const std::uint32_t kind = in.Byte() % 4;
  std::mt19937 random(in.Word());
  switch (kind) {
    case 0: {  // rows that deflate squeezes hard
      const std::string row = "0;0;0;0;0;0;0;0;0;0\n";
      while (s.size() < size) s += row;
      break;
    }
    case 1:  // noise that deflate cannot shrink
      while (s.size() < size) s += static_cast<char>(random());
      break;
    case 2: {  // JSON lines with some variety
      while (s.size() < size)
        s += "{\"cwd\":\"C:\\\\Users\\\\anna\\\\src\\\\" + std::to_string(random() % 1000) +
             "\",\"n\":" + std::to_string(random()) + "}\n";
      break;
    }
    default:  // long runs of one byte broken by noise
      while (s.size() < size)
        s.append(1 + random() % 5000, static_cast<char>(random() % 3 == 0 ? random() : 'a'));
      break;
  }
  s.resize(size);
  return s;
}

std::size_t Size(TInput& in) {
  static constexpr std::size_t kBoundaries[] = {0, 1 << 16, 1 << 18, 1 << 20};
  const std::size_t base = kBoundaries[in.Byte() % 4];
  const auto delta = static_cast<std::ptrdiff_t>(in.Word() % 512) - 256;
  return delta < 0 && static_cast<std::size_t>(-delta) > base ? in.Byte() : base + delta;
}

std::string Write(const TFiles& files, bool onThreads, unsigned threads) {
  TBufferOutputStream out;
  zip::TZipWriter writer(out, [] { return TDateTime{2026, 12, 16, 12, 0, 0}; },
                         {.Threads = threads});
  if (onThreads) {
    std::vector<zip::TEntryToAdd> entries;
    for (const auto& file : files) {
      const std::string& content = file.second;
      entries.push_back(
          {file.first, [&content] { return std::make_unique<TViewInputStream>(content); }});
    }
    writer.AddEntries(entries);
  } else {
    for (const auto& [name, content] : files) writer.AddEntry(name, content);
  }
  writer.Close();
  return out.TakeBytes();
}

void CheckReadsBack(const std::string& archive, const TFiles& files, std::size_t piece) {
  TViewInputStream source(archive);
  const zip::TZipReader reader(source);
  if (reader.Entries().size() != files.size()) std::abort();
  std::string buffer(piece, '\0');
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (reader.Entries()[i].Name != files[i].first) std::abort();
    if (reader.ReadEntry(i) != files[i].second) std::abort();
    const auto stream = reader.OpenEntry(i);
    std::string content;
    while (const std::size_t got = stream->Read(buffer.data(), buffer.size()))
      content.append(buffer, 0, got);
    if (content != files[i].second) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TInput in(data, size);
  TFiles files;
  const std::uint32_t count = 1 + in.Byte() % 3;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t fileSize = Size(in);
    files.emplace_back("projects/k/f" + std::to_string(i), Content(in, fileSize));
  }
  // Pieces from a few bytes to 1 MiB; the smallest only for small files, or a run would spend
  // its time on calls.
  std::size_t piece = 1 + in.Word() * 16;
  for (const auto& file : files)
    if (file.second.size() > 64 * piece) piece = 1 + file.second.size() / 64;
  const unsigned threads = 1 + in.Byte() % 3;
  // Reader failures are findings too: an exception that leaves here aborts the run.
  CheckReadsBack(Write(files, false, threads), files, piece);
  CheckReadsBack(Write(files, true, threads), files, piece);
  return 0;
}
