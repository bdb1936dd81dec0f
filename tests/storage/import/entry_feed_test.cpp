// The import's reading thread: entries arrive in plan order and piece by piece give exactly
// the bytes of one whole read and rewrite, a damaged entry fails where it is taken (after the
// entries before it), and a feed left early stops without waiting for the rest.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "base/error.h"
#include "base/stream.h"
#include "paths/json_rewrite.h"
#include "storage/check/session_rewrite.h"
#include "storage/import/entry_feed.h"
#include "storage/import/import.h"
#include "tests/storage/package_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using packagetest::TFiles;

const TPathMapper& Mapper() {
  static const TPathMapper mapper({TPathRule::Create("/Users/demo", "C:\\Users\\demo")},
                                  {.SourceWindows = false});
  return mapper;
}

// JSON Lines longer than several pieces, with lines of every length around the piece size and
// some longer than two pieces, so that pieces end in the middle of lines and of paths.
std::string LongTranscript() {
  std::string text;
  for (std::size_t i = 0; text.size() < 6 * TEntryFeed::kPieceSize + 12345; ++i) {
    text += R"({"cwd":"/Users/demo/src/app","n":)" + std::to_string(i) + R"(,"pad":")";
    const std::size_t pad = i % 7 == 3    ? TEntryFeed::kPieceSize / 2 + i
                            : i % 11 == 5 ? 2 * TEntryFeed::kPieceSize + i
                                          : 100 + i % 1000;
    text.append(pad, 'x');
    text += R"(","file":"/Users/demo/src/app/main.cpp"})"
            "\n";
  }
  text += R"({"cwd":"/Users/demo/ohne Zeilenende"})";
  return text;
}

// One JSON line of twelve pieces and more, without a line feed: at each of the first nine piece
// boundaries another token lies across it, cut at another place (paths to rewrite with \\, \"
// and \u00XX escapes and UTF-8 in them, texts that are no path), between them paths and texts,
// and one long text with escapes across the last boundaries.
std::string OneLongLine() {
  const std::vector<std::string> across = {
      R"("/Users/demo/src/app")",
      R"("/Users/demo/a\\b")",
      R"("/Users/demo/say \"hi\"")",
      R"("/Users/demo/caf\u00e9")",
      R"("\u002FUsers\/demo\/x")",
      "\"/Users/demo/Grüße/😀\"",
      R"("x\\\\\\")",
      "\"Grüße 😀 aus Köln\"",
  };
  std::string line = R"({"cwd":"/Users/demo/src/app","items":[)";
  for (std::size_t k = 1; k <= 9; ++k) {
    const std::string& token = across[k % across.size()];
    const std::size_t before = 1 + (k * 5) % (token.size() - 1);  // of token before the boundary
    const std::size_t at = k * TEntryFeed::kPieceSize - before;
    for (std::size_t i = 0; line.size() + 2000 < at; ++i) {
      line += R"({"p":"/Users/demo/src/)" + std::to_string(i) + R"(","t":")";
      for (std::size_t j = i % 40; j < 60; ++j) line += R"(Grüße \n\"x\" )";
      line += "\"},";
    }
    const std::size_t filler = at - line.size() - 3;
    line += '"';
    line.append(filler, 'y');
    line += "\",";
    line += token + ",";
  }
  line += "\"";
  while (line.size() < 12 * TEntryFeed::kPieceSize + 777) line += R"(Zeile \u00fc\n\\ )";
  line += R"(","/Users/demo/Ende"]})";
  return line;
}

struct TFeedFixture {
  TFiles files = {
      {"sessions/local_a.json", R"({"sessionId":"local_a","cwd":"/Users/demo/src","title":"A"})"},
      {"projects/k/t.jsonl", LongTranscript()},
      {"projects/k/t/bild.bin", ziptest::Incompressible(TEntryFeed::kPieceSize * 2 + 7, 5)},
      {"projects/k/t/leer.json", ""},
      {"projects/k/t/klein.json", R"({"p":"/Users/demo/x"})"},
      {"projects/k/lang.jsonl", OneLongLine()},
  };
  std::vector<TPlannedEntry> plan = {
      {"sessions/local_a.json", TEntryUse::Session}, {"projects/k/t.jsonl", TEntryUse::Json},
      {"projects/k/t/bild.bin", TEntryUse::Raw},     {"projects/k/t/leer.json", TEntryUse::Json},
      {"projects/k/t/klein.json", TEntryUse::Json},  {"projects/k/lang.jsonl", TEntryUse::Json},
  };
  std::string archive = packagetest::Package(files);

  std::string Content(std::string_view name) const {
    for (const auto& [n, bytes] : files)
      if (n == name) return bytes;
    throw std::logic_error("no such file");
  }
};

TEST(EntryFeed, PiecesGiveTheBytesOfOneWholeRewrite) {
  TFeedFixture f;
  const auto package = packagetest::OpenBytes(f.archive);
  TEntryFeed feed(*package, Mapper(), f.plan);
  EXPECT_EQ(feed.TakeWhole("sessions/local_a.json"),
            RewriteSessionJson(f.Content("sessions/local_a.json"), Mapper()));

  std::string transcript;
  std::size_t pieces = 0;
  feed.TakeInPieces("projects/k/t.jsonl", [&](std::string_view piece) {
    EXPECT_LE(piece.size(), 2 * TEntryFeed::kPieceSize);
    transcript += piece;
    ++pieces;
  });
  EXPECT_GT(pieces, 3u);
  EXPECT_TRUE(transcript == RewriteJsonPaths(f.Content("projects/k/t.jsonl"), Mapper()));
  EXPECT_NE(transcript.find(R"("cwd":"C:\\Users\\demo\\src\\app")"), std::string::npos);

  EXPECT_TRUE(feed.TakeWhole("projects/k/t/bild.bin") == f.Content("projects/k/t/bild.bin"));
  EXPECT_EQ(feed.TakeWhole("projects/k/t/leer.json"), "");
  EXPECT_EQ(feed.TakeWhole("projects/k/t/klein.json"), R"({"p":"C:\\Users\\demo\\x"})");

  const std::string line = feed.TakeWhole("projects/k/lang.jsonl");
  EXPECT_TRUE(line == RewriteJsonPaths(f.Content("projects/k/lang.jsonl"), Mapper()));
  EXPECT_NE(line.find(R"("C:\\Users\\demo\\say \"hi\"")"), std::string::npos);
}

// Entries read on several threads at once still come in plan order, each with exactly the bytes
// of one whole read and rewrite: long transcripts beside small files, taken at changing speeds
// so that reading runs ahead at some times and the taking thread waits at others (and takes
// over the rewriting of the transcript it waits for).
TEST(EntryFeed, SeveralThreadsDeliverInPlanOrder) {
  TFiles files;
  std::vector<TPlannedEntry> plan;
  const std::string transcript = LongTranscript();
  for (int i = 0; i < 24; ++i) {
    const std::string n = std::to_string(i);
    files.emplace_back("projects/k/" + n + ".jsonl",
                       i % 4 == 0 ? transcript.substr(static_cast<std::size_t>(i) * 1000)
                                  : R"({"cwd":"/Users/demo/)" + n +
                                        R"("})"
                                        "\n");
    plan.push_back({files.back().first, TEntryUse::Json});
    files.emplace_back("projects/k/" + n + "/bild.bin",
                       ziptest::Incompressible(1000 + static_cast<std::size_t>(i) * 7919,
                                               static_cast<std::uint32_t>(i)));
    plan.push_back({files.back().first, TEntryUse::Raw});
  }
  const auto package = packagetest::OpenBytes(packagetest::Package(files));
  for (const std::size_t threads : {2u, 4u}) {
    TEntryFeed feed(*package, Mapper(), plan, {}, threads);
    for (std::size_t i = 0; i < files.size(); ++i) {
      const auto& [name, content] = files[i];
      if (i % 5 == 2) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const std::string expected =
          plan[i].Use == TEntryUse::Json ? RewriteJsonPaths(content, Mapper()) : content;
      EXPECT_TRUE(feed.TakeWhole(name) == expected) << name << " on " << threads << " threads";
    }
  }
}

// A damaged entry read on one thread while the entries before it are read on others: those come
// whole, the damaged one fails when its turn comes, and so does every call after it.
TEST(EntryFeed, DamagedEntryAmongSeveralThreadsFailsInItsTurn) {
  TFeedFixture f;
  packagetest::SetCrc(f.archive, 4, packagetest::Crc(f.archive, 4) ^ 1);  // klein.json
  const auto package = packagetest::OpenBytes(f.archive);
  TEntryFeed feed(*package, Mapper(), f.plan, {}, 4);
  EXPECT_NO_THROW(feed.Skip("sessions/local_a.json"));
  EXPECT_TRUE(feed.TakeWhole("projects/k/t.jsonl") ==
              RewriteJsonPaths(f.Content("projects/k/t.jsonl"), Mapper()));
  EXPECT_TRUE(feed.TakeWhole("projects/k/t/bild.bin") == f.Content("projects/k/t/bild.bin"));
  EXPECT_NO_THROW(feed.Skip("projects/k/t/leer.json"));
  EXPECT_THROW(feed.Skip("projects/k/t/klein.json"), TError);
  EXPECT_THROW(feed.Skip("projects/k/lang.jsonl"), TError);
}

// Regression: a line without a line feed was kept whole until its end and searched again for a
// line feed with every piece, quadratic in time and linear in memory.
TEST(EntryFeed, OneLongLineFlowsInPiecesAndIsNotHeldBack) {
  TFeedFixture f;
  const auto package = packagetest::OpenBytes(f.archive);
  TEntryFeed feed(*package, Mapper(), {{"projects/k/lang.jsonl", TEntryUse::Json}});
  std::size_t pieces = 0;
  feed.TakeInPieces("projects/k/lang.jsonl", [&](std::string_view piece) {
    EXPECT_LE(piece.size(), 2 * TEntryFeed::kPieceSize);
    ++pieces;
  });
  EXPECT_GE(pieces, 12u);
  EXPECT_LT(feed.PeakHeldBack(), 1024u);
}

TEST(EntryFeed, DamagedEntryFailsWhereItIsTakenAndAfterwards) {
  TFeedFixture f;
  packagetest::SetCrc(f.archive, 2, packagetest::Crc(f.archive, 2) ^ 1);  // bild.bin
  const auto package = packagetest::OpenBytes(f.archive);
  TEntryFeed feed(*package, Mapper(), f.plan);
  EXPECT_NO_THROW(feed.Skip("sessions/local_a.json"));
  EXPECT_NO_THROW(feed.Skip("projects/k/t.jsonl"));
  EXPECT_THROW(feed.Skip("projects/k/t/bild.bin"), TError);
  EXPECT_THROW(feed.Skip("projects/k/t/leer.json"), TError);
}

TEST(EntryFeed, MissingEntryFailsWhenItsTurnComes) {
  TFeedFixture f;
  f.plan.insert(f.plan.begin() + 1, {"projects/k/fehlt.jsonl", TEntryUse::Json});
  const auto package = packagetest::OpenBytes(f.archive);
  TEntryFeed feed(*package, Mapper(), f.plan);
  EXPECT_NO_THROW(feed.Skip("sessions/local_a.json"));
  EXPECT_THROW_MSG(feed.Skip("projects/k/fehlt.jsonl"), TError,
                   "Eintrag fehlt in der ZIP-Datei: projects/k/fehlt.jsonl");
}

TEST(EntryFeed, TakingOutOfOrderIsAProgrammingError) {
  TFeedFixture f;
  const auto package = packagetest::OpenBytes(f.archive);
  TEntryFeed feed(*package, Mapper(), f.plan);
  EXPECT_THROW(feed.Skip("projects/k/t.jsonl"), std::logic_error);
}

// A reading thread that waits for room (more than the budget read ahead) must end when the
// import stops early.
// The package's bytes as the feed reads them, counted; any thread may ask.
class TCountingStream : public TInputStream {
public:
  TCountingStream(std::string ABytes, std::shared_ptr<std::atomic<std::uint64_t>> ARead)
      : FInner(std::move(ABytes)), FRead(std::move(ARead)) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    const std::size_t got = FInner.Read(buffer, count);
    *FRead += got;
    return got;
  }
  void Seek(std::uint64_t position) override { FInner.Seek(position); }
  std::uint64_t Position() const override { return FInner.Position(); }
  std::uint64_t Size() const override { return FInner.Size(); }

private:
  TBufferInputStream FInner;
  std::shared_ptr<std::atomic<std::uint64_t>> FRead;
};

// Left after its first entry, the feed stops reading: the reading thread, held back by the
// budget, reads no further than that allows, and the destructor ends it there.
TEST(EntryFeed, StopsWhenLeftEarly) {
  TFiles files;
  std::vector<TPlannedEntry> plan;
  for (int i = 0; i < 24; ++i) {
    const std::string name = "file-history/h/" + std::to_string(i);
    files.emplace_back(
        name, ziptest::Incompressible(TEntryFeed::kBudget / 8, static_cast<std::uint32_t>(i)));
    plan.push_back({name, TEntryUse::Raw});
  }
  const std::string archive = packagetest::Package(files);
  ASSERT_GT(archive.size(), 2 * TEntryFeed::kBudget + TEntryFeed::kBudget / 2);
  auto read = std::make_shared<std::atomic<std::uint64_t>>(0);
  const auto package =
      TImportPackage::OpenStream(std::make_unique<TCountingStream>(archive, read), "paket.zip");
  const std::uint64_t afterOpening = *read;
  {
    TEntryFeed feed(*package, Mapper(), plan);
    feed.Skip(plan[0].Name);
  }
  const std::uint64_t afterFeed = *read;
  // The budget and the entry taken, not the 48 MiB of the whole package.
  EXPECT_LT(afterFeed - afterOpening, 2 * TEntryFeed::kBudget);
  // Nothing reads on after the feed has gone.
  EXPECT_EQ(*read, afterFeed);
}

}  // namespace
