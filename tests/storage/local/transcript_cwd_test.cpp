// Finding the working folder in a transcript's first lines, from a stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "storage/local/catalogue.h"

namespace {

std::string CwdOf(const std::string& bytes) {
  TViewInputStream in(bytes);
  return ReadTranscriptCwdFrom(in);
}

// Hands out a few bytes at a time, so that lines and the byte-order mark straddle reads.
class TDribbleStream final : public TReadStream {
public:
  explicit TDribbleStream(std::string ABytes) : FBytes(std::move(ABytes)) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, FBytes.size() - FPos, std::size_t{2}});
    std::memcpy(buffer, FBytes.data() + FPos, n);
    FPos += n;
    return n;
  }

private:
  std::string FBytes;
  std::size_t FPos = 0;
};

// An endless transcript of lines without the key; counts what was taken from it.
class TEndlessStream final : public TReadStream {
public:
  std::size_t Read(void* buffer, std::size_t size) override {
    static const std::string kLine = "{\"type\":\"user\",\"message\":\"x\"}\n";
    auto* out = static_cast<char*>(buffer);
    for (std::size_t i = 0; i < size; ++i) out[i] = kLine[(taken + i) % kLine.size()];
    taken += size;
    return size;
  }
  std::size_t taken = 0;
};

std::string Lines(int count, const std::string& line) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line + "\n";
  return out;
}

TEST(TranscriptCwd, ReadingRules) {
  const std::string other = R"({"type":"summary","summary":"x"})";
  const std::string work = R"({"type":"user","cwd":"C:\\Work"})";
  struct Row {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  const Row rows[] = {
      {"first line", work + "\n", "C:\\Work"},
      {"empty cwd passed over",
       R"({"cwd":""})"
       "\n" +
           work + "\n",
       "C:\\Work"},
      {"null cwd passed over",
       R"({"cwd":null})"
       "\n" +
           work,
       "C:\\Work"},
      {"broken line passed over",
       R"({"cwd":"C:\\Kaputt")"
       "\n" +
           work,
       "C:\\Work"},
      {"array passed over",
       R"(["cwd","C:\\x"])"
       "\n" +
           work,
       "C:\\Work"},
      {"nested cwd is not top-level",
       R"({"a":{"cwd":"C:\\x"}})"
       "\n" +
           work,
       "C:\\Work"},
      {"byte-order mark skipped", "\xEF\xBB\xBF" + work, "C:\\Work"},
      {"CR line ends", other + "\r" + work + "\r", "C:\\Work"},
      {"CR LF line ends", other + "\r\n" + work + "\r\n", "C:\\Work"},
      {"line 500 is read", Lines(499, other) + work + "\n", "C:\\Work"},
      {"line 501 is not", Lines(500, other) + work + "\n", ""},
      {"empty lines count", Lines(500, "") + work, ""},
      {"key in other case", R"({"CWD":"C:\\x"})", ""},
      {"no such line", other + "\n" + other, ""},
      {"empty file", "", ""},
      {"umlauts", R"({"cwd":"C:\\Users\\J\u00fcrgen"})", "C:\\Users\\Jürgen"},
      // Regression: a bad byte anywhere in the line made the whole line unreadable.
      {"bad byte beside the cwd", "{\"cwd\":\"C:\\\\Work\",\"x\":\"\xFF\"}", "C:\\Work"},
      {"bad byte in the cwd", "{\"cwd\":\"C:\\\\M\xFCller\"}", "C:\\M�ller"},
  };
  for (const auto& row : rows) EXPECT_EQ(CwdOf(row.bytes), row.expected) << row.name;

  std::string crlf;
  for (int i = 0; i < 499; ++i) crlf += other + "\r\n";
  // With CR and LF counted apart the key would stand on line 999.
  EXPECT_EQ(CwdOf(crlf + work), "C:\\Work") << "CR LF counts as one line end";

  TDribbleStream dribble("\xEF\xBB\xBF" + other + "\r\n" + work + "\r\n");
  EXPECT_EQ(ReadTranscriptCwdFrom(dribble), "C:\\Work");
}

TEST(TranscriptCwd, ReadsNoFurtherThanLine500) {
  TEndlessStream endless;
  EXPECT_EQ(ReadTranscriptCwdFrom(endless), "");
  EXPECT_LE(endless.taken, 500 * 32 + 4096u);
}

}  // namespace
