/*
 * Pins down which texts json::Parse takes, which it refuses with a ParseError, and what the
 * resulting tree holds. Accepts turns the exception into a yes or no, and the checks for refused
 * input go through it; the other checks parse directly and look at the value. The conformance test
 * reads its cases from the shared test data at run time, while the other tests carry their input
 * in the source. Those cover what this parser settles for itself, such as the depth limit, numbers
 * kept as text, lone surrogates and duplicate names.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "tests/support/test_helpers.h"

namespace {

struct CaseFile {
  std::string name;
  std::string bytes;
};

// The files of the conformance suite whose names start with prefix, sorted by name.
std::vector<CaseFile> SuiteFiles(std::string_view prefix) {
  std::vector<CaseFile> files;
  // Throws when the folder does not exist, which fails the test. Subfolders are not searched.
  for (const auto& entry :
       std::filesystem::directory_iterator(testsupport::SharedDir() / "testdata/json-parsing")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".json")) {
      files.push_back({name, testsupport::ReadAll(entry.path())});
    }
  }
  // The directory iterator promises no order; sorting keeps the order of failure messages the same
  // on every machine.
  std::sort(files.begin(), files.end(),
            [](const CaseFile& a, const CaseFile& b) { return a.name < b.name; });
  return files;
}

// Only a ParseError counts as a refusal. Any other exception leaves this function and fails the
// calling test, which is what the implementation-defined cases rely on.
bool Accepts(std::string_view text) {
  try {
    json::Parse(text);
    return true;
  } catch (const json::ParseError&) {
    return false;
  }
}

TEST(JsonParse, ConformanceSuite) {
  const auto accepted = SuiteFiles("y_");
  const auto rejected = SuiteFiles("n_");
  const auto either = SuiteFiles("i_");
  // With an empty or incomplete folder the loops below would pass without testing anything, so
  // each group must first reach a minimum size.
  ASSERT_GT(accepted.size(), 90u);
  ASSERT_GT(rejected.size(), 180u);
  ASSERT_GT(either.size(), 30u);
  for (const auto& f : accepted) EXPECT_TRUE(Accepts(f.bytes)) << f.name;
  for (const auto& f : rejected) EXPECT_FALSE(Accepts(f.bytes)) << f.name;
  // Implementation-defined: either answer, but only ever a ParseError, and no crash.
  for (const auto& f : either) Accepts(f.bytes);
}

TEST(JsonParse, NestingIsLimitedWithoutExhaustingTheStack) {
  // Builds depth openings, the inner text and depth closings: depth 2 with "[", "" and "]" gives
  // "[[]]".
  const auto nested = [](int depth, std::string_view open, std::string_view inner,
                         std::string_view close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  EXPECT_TRUE(Accepts(nested(json::kMaxDepth, "[", "", "]")));
  EXPECT_TRUE(Accepts(nested(json::kMaxDepth, "{\"a\":", "1", "}")));
  EXPECT_FALSE(Accepts(nested(json::kMaxDepth + 1, "[", "", "]")));
  EXPECT_FALSE(Accepts(nested(json::kMaxDepth + 1, "{\"a\":", "1", "}")));
  // The innermost {} is a level of its own, so kMaxDepth arrays around it are one level too many.
  // The 1 inside the nested objects above adds none.
  EXPECT_FALSE(Accepts(nested(json::kMaxDepth, "[", "{}", "]")));
  // The deepest tree the parser gives is written back and read again unchanged.
  const json::Value deepest = json::Parse(nested(json::kMaxDepth / 2, "{\"a\":[", "1", "]}"));
  // Each round of the input opens an object and an array, so kMaxDepth / 2 rounds reach the limit
  // when it is even. Both writers must get through that depth too.
  EXPECT_EQ(json::Parse(json::WriteCompact(deepest)), deepest);
  EXPECT_EQ(json::Parse(json::WriteIndented(deepest)), deepest);
  // Far beyond the limit, once never closed and once well formed. Both must end in a ParseError; a
  // parser that recursed all the way down could exhaust the stack and end the whole test run.
  EXPECT_FALSE(Accepts(std::string(100000, '[')));
  EXPECT_FALSE(Accepts(nested(100000, "[", "", "]")));
}

// The tree holds a number as its source text, since a conversion would lose something: 1.50 would
// become 1.5, and 1e400 does not fit a double at all. Only the white space around it is dropped.
TEST(JsonParse, NumbersKeepTheirTextAsWritten) {
  struct Row {
    const char* name;
    std::string input;
    std::string text;
  };
  const Row rows[] = {
      {"negative zero", "-0", "-0"},
      {"upper-case exponent with sign", "1E+2", "1E+2"},
      {"trailing fraction zero", "1.50", "1.50"},
      {"beyond int64", "123456789012345678901234567890", "123456789012345678901234567890"},
      {"beyond double", "1e400", "1e400"},
      {"white space around", " \t\r\n12\n", "12"},
  };
  for (const Row& row : rows) {
    const json::Value v = json::Parse(row.input);
    EXPECT_TRUE(v.IsNumber()) << row.name;
    EXPECT_EQ(v.Text(), row.text) << row.name;
  }
  for (const char* bad : {"01", "1.", ".5", "+1", "-", "1e", "1e+", "0x10", "NaN", "-Infinity"}) {
    EXPECT_FALSE(Accepts(bad)) << bad;
  }
}

TEST(JsonParse, StringsDecodeEscapesAndKeepLoneSurrogates) {
  struct Row {
    const char* name;
    std::string input;
    std::string value;
  };
  const Row rows[] = {
      {"short escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {"BMP escape, either case", R"("\u00e9\u00E9")", "éé"},
      {"pair becomes one character", R"("\uD83D\uDE00")", "😀"},
      {"lone high surrogate", R"("\uD800")", "\xED\xA0\x80"},
      {"lone low surrogate", R"("\uDC00x")", "\xED\xB0\x80x"},
      {"high then ordinary escape", R"("\uD800\u0041")", std::string("\xED\xA0\x80") + "A"},
      {"high then a pair", R"("\uD800\uD83D\uDE00")", "\xED\xA0\x80\xF0\x9F\x98\x80"},
      {"escaped NUL", R"("a\u0000b")", std::string("a\0b", 3)},
      {"raw UTF-8 and DEL", "\"\xC3\xA9\xF0\x9F\x98\x80\x7F\"", "\xC3\xA9\xF0\x9F\x98\x80\x7F"},
  };
  for (const Row& row : rows) {
    const json::Value v = json::Parse(row.input);
    EXPECT_TRUE(v.IsString()) << row.name;
    EXPECT_EQ(v.Text(), row.value) << row.name;
  }
  // The value column stays empty because these inputs give no value. C0 AF would decode to 2F, the
  // slash, in one byte more than it needs; F4 90 80 80 would be 0x110000, one past the last code
  // point.
  const Row bad[] = {
      {"raw control character", "\"a\x1F\"", ""},
      {"raw tab", "\"a\tb\"", ""},
      {"truncated sequence", "\"\xC3\"", ""},
      {"overlong slash", "\"\xC0\xAF\"", ""},
      {"encoded surrogate", "\"\xED\xA0\x80\"", ""},
      {"above U+10FFFF", "\"\xF4\x90\x80\x80\"", ""},
      {"stray continuation byte", "\"\x80\"", ""},
      {"sequence cut by the closing quote", "\"\xE2\x82\"", ""},
      {"unknown escape", R"("\x41")", ""},
      {"short \\u escape", R"("\u12G4")", ""},
      {"unterminated", "\"abc", ""},
      {"non-ASCII outside strings", "[é]", ""},
  };
  for (const Row& row : bad) EXPECT_FALSE(Accepts(row.input)) << row.name;
}

TEST(JsonParse, ObjectsKeepMemberOrderAndDuplicates) {
  json::Value v = json::Parse(R"({"b":1,"a":[true,false,null],"b":"second"})");
  ASSERT_TRUE(v.IsObject());
  ASSERT_EQ(v.Members().size(), 3u);
  EXPECT_EQ(v.Members()[0].first, "b");
  EXPECT_EQ(v.Members()[1].first, "a");
  EXPECT_EQ(v.Members()[2].first, "b");
  // Of two members with the same name, Find gives the first; the second comes into reach only when
  // the first is removed below.
  EXPECT_EQ(v.Find("b")->Text(), "1");
  const auto& items = v.Find("a")->Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[0].IsBool() && items[0].BoolValue());
  EXPECT_TRUE(items[1].IsBool() && !items[1].BoolValue());
  EXPECT_TRUE(items[2].IsNull());
  // Find answers with a null pointer both for a name that is missing and, in the next check, for a
  // value that is an array.
  EXPECT_EQ(v.Find("c"), nullptr);
  EXPECT_EQ(v.Find("a")->Find("b"), nullptr);  // not an object

  // Each call takes away at most one member and tells whether it found one. The names go from b,
  // a, b to a, b and then to a, with the order of the rest unchanged.
  EXPECT_TRUE(v.RemoveFirst("b"));
  ASSERT_EQ(v.Members().size(), 2u);
  EXPECT_EQ(v.Members()[0].first, "a");
  EXPECT_EQ(v.Find("b")->Text(), "second");
  EXPECT_FALSE(v.RemoveFirst("B"));  // names compare with case
  EXPECT_TRUE(v.RemoveFirst("b"));
  EXPECT_FALSE(v.RemoveFirst("b"));
  EXPECT_EQ(v.Members().size(), 1u);
}

// One mark is skipped, and only at the very first byte; a value must still follow it. After the
// value only space, tab, CR and LF may come. The row with the NUL states its length, since a plain
// literal would end before it.
TEST(JsonParse, ByteOrderMarkAndTrailingData) {
  struct Row {
    const char* name;
    std::string input;
    bool accepted;
  };
  const Row rows[] = {
      {"mark before the value", "\xEF\xBB\xBF{\"a\":1}", true},
      {"mark and white space", "\xEF\xBB\xBF \r\n{}\r\n", true},
      {"only a mark", "\xEF\xBB\xBF", false},
      {"mark after white space", " \xEF\xBB\xBF{}", false},
      {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
      {"trailing white space", "{}\t\r\n ", true},
      {"trailing word", "{} x", false},
      {"second value", "{}{}", false},
      {"second number", "1 2", false},
      {"trailing NUL", std::string("{}\0", 3), false},
      {"trailing comma", "[1,]", false},
      {"form feed is no white space", "\f{}", false},
      {"no-break space is no white space", "\xC2\xA0{}", false},
      {"empty text", "", false},
  };
  for (const Row& row : rows) EXPECT_EQ(Accepts(row.input), row.accepted) << row.name;
}

}  // namespace
