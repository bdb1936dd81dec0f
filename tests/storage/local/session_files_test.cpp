// What Claude Code keeps beside a transcript: the slugs its lines carry, and which to-do lists
// are the transcript's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/stream.h"
#include "storage/local/session_files.h"

namespace {

// Feeds the bytes through a stream, so the reading rules can be tested without a transcript on
// disk.
std::vector<std::string> SlugsOf(const std::string& bytes) {
  TViewInputStream in(bytes);
  return ReadTranscriptSlugsFrom(in);
}

TEST(SessionFiles, SlugReadingRules) {
  using TSlugs = std::vector<std::string>;
  const std::string plain = R"({"type":"user","cwd":"C:\\Work","message":"x"})";
  const std::string tiger =
      R"({"type":"assistant","slug":"funkelnder-tiger","message":{"content":"y"}})";
  struct Row {
    const char* name;
    std::string bytes;
    TSlugs expected;
  };
  // A slug counts only as a string under a key of the outermost object, and repeats are dropped:
  // tiger, see, tiger gives two entries in the order first met. Values come back decoded but
  // otherwise unchanged, separators included, so a slug is not yet a plain file name. In the row
  // ending in a backslash, the two backslashes are one escaped character and the quote after them
  // closes the string; taking that quote as escaped would hide the slug behind it.
  const Row rows[] = {
      {"none", plain + "\n" + plain, {}},
      {"one, repeated on every line",
       plain + "\n" + tiger + "\r\n" + tiger + "\n" + tiger,
       {"funkelnder-tiger"}},
      {"several in order first met",
       tiger + "\n" + R"({"slug":"stiller-see"})" + "\n" + tiger + "\n",
       {"funkelnder-tiger", "stiller-see"}},
      {"blanks around the colon", R"({"a":1, "slug" : "leise-eule"})", {"leise-eule"}},
      {"escapes decoded", R"({"slug":"gr\u00fcner-hain"})", {"grüner-hain"}},
      {"hostile ones are read as they are",
       R"({"slug":"..\\x"})"
       "\n"
       R"({"slug":"a/b"})",
       {"..\\x", "a/b"}},
      {"empty passed over", R"({"slug":""})", {}},
      {"not a string",
       R"({"slug":7})"
       "\n"
       R"({"slug":null})",
       {}},
      {"nested object is not top-level",
       R"({"toolUseResult":{"slug":"fremd"},"slug":"eigen"})",
       {"eigen"}},
      {"nested array is not top-level", R"({"items":[{"slug":"fremd"}]})", {}},
      {"key spelled with a quote", R"({"\"slug":"fremd"})", {}},
      // Regression: a backslash in a string before the key must not end the string early.
      {"string ending in a backslash", R"({"path":"C:\\","slug":"nach-pfad"})", {"nach-pfad"}},
      {"value, not key", R"({"type":"slug","x":1})", {}},
      {"broken line", R"({"slug":"halb)", {}},
      {"byte-order mark", "\xEF\xBB\xBF" + tiger, {"funkelnder-tiger"}},
  };
  for (const auto& row : rows) EXPECT_EQ(SlugsOf(row.bytes), row.expected) << row.name;
}

TEST(SessionFiles, SlugOnTheLastOfManyLinesIsFound) {
  // Claude gives the slug when the session first plans, which may be late in a long transcript.
  std::string bytes;
  // Each line has 39 bytes with its line end, so 78,000 bytes come before the slug. A line limit
  // like the 500 lines of the working folder search would lose it.
  for (int i = 0; i < 2000; ++i)
    bytes += R"({"type":"user","message":"eine Zeile"})"
             "\n";
  // No line end follows, so the last line must count without one.
  bytes += R"({"slug":"spaet-geplant"})";
  EXPECT_EQ(SlugsOf(bytes), std::vector<std::string>{"spaet-geplant"});
}

TEST(SessionFiles, TodoFilesOfATranscript) {
  struct Row {
    const char* name;
    const char* file;
    bool expected;
  };
  // A match needs the whole id, then "-agent-", a non-empty agent part and ".json" in any letter
  // case. "t-10-agent-t-10.json" begins with "t-1" but goes on with "0" instead of "-agent-", so
  // it belongs to another transcript.
  const Row rows[] = {
      {"main agent", "t-1-agent-t-1.json", true},
      {"subagent", "t-1-agent-a7f3.json", true},
      {"extension in capitals", "t-1-agent-a7f3.JSON", true},
      {"another transcript", "t-2-agent-t-2.json", false},
      {"a transcript whose id begins alike", "t-10-agent-t-10.json", false},
      {"no agent", "t-1-agent-.json", false},
      {"other extension", "t-1-agent-t-1.txt", false},
      {"without agent part", "t-1.json", false},
  };
  for (const auto& row : rows) EXPECT_EQ(IsTodoFileOf(row.file, "t-1"), row.expected) << row.name;
  EXPECT_EQ(PlanFileName("funkelnder-tiger"), "funkelnder-tiger.md");
}

}  // namespace
