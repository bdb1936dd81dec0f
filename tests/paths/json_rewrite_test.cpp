#include "paths/uPfade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "tests/paths/rewrite_check.h"
#include "tests/support/test_helpers.h"

namespace {

const TPathMapper& MacMapper() {
  static const TPathMapper mapper({TPathRule::Create("/Users/demo", "C:\\Users\\demo")},
                                  {.SourceWindows = false});
  return mapper;
}

const TPathMapper& WindowsCaseMapper() {
  static const TPathMapper mapper({TPathRule::Create("C:\\x", "c:\\x")}, {.SourceWindows = true});
  return mapper;
}

const TPathMapper& Identity() {
  static const TPathMapper mapper({}, {.SourceWindows = false});
  return mapper;
}

const TPathMapper& NestedMapper() {
  static const TPathMapper mapper(
      {TPathRule::Create("/Users/demo", "C:\\Users\\demo"),
       TPathRule::Create("/Users/demo/work", "D:\\"), TPathRule::Create("/", "E:\\mac")},
      {.SourceWindows = false});
  return mapper;
}

struct RewriteRow {
  const char* name;
  std::string input;
  std::string expected;
  const TPathMapper* mapper = &MacMapper();
};

// JSON text is written here as it stands in the file: "\\" is one backslash in the text.
const std::vector<RewriteRow>& RewriteRows() {
  static const std::vector<RewriteRow> rows = {
      {"value of cwd", R"({"cwd":"/Users/demo/app"})", R"({"cwd":"C:\\Users\\demo\\app"})"},
      {"object key", R"({"/Users/demo/app":1})", R"({"C:\\Users\\demo\\app":1})"},
      {"path inside a longer text", R"({"c":"cd /Users/demo/app"})",
       R"({"c":"cd /Users/demo/app"})"},
      {"escaped slashes", R"(["\/Users\/demo\/app"])", R"(["C:\\Users\\demo\\app"])"},
      {"\\u escape becomes raw UTF-8", R"(["/Users/demo/caf\u00e9"])",
       "[\"C:\\\\Users\\\\demo\\\\café\"]"},
      {"escape not accepted", R"(["/Users/demo/a\x"])", R"(["/Users/demo/a\x"])"},
      {"\\u escape cut short", R"(["/Users/demo/a\u00"])", R"(["/Users/demo/a\u00"])"},
      {"unterminated token ends at the line feed",
       "{\"a\":\"/Users/demo\n{\"b\":\"/Users/demo/x\"}",
       "{\"a\":\"/Users/demo\n{\"b\":\"C:\\\\Users\\\\demo\\\\x\"}"},
      {"mapped value equal to the decoded one keeps its escapes", R"(["c:\u005cx\\y","C:\/x"])",
       R"(["c:\u005cx\\y","c:\\x"])", &WindowsCaseMapper()},
      {"empty token", R"({"":""})", R"({"":""})"},
      {"control character as lowercase \\u", R"(["/Users/demo/a\u001Bb\tc"])",
       R"(["C:\\Users\\demo\\a\u001bb\tc"])"},
      {"not at a separator", R"(["/Users/demonstration"])", R"(["/Users/demonstration"])"},
      {"escapes only after the folder", R"(["/Users/demo/a\"b"])", R"(["C:\\Users\\demo\\a\"b"])"},
      {"long escaped text that is no path",
       R"(["line 1\nline 2\n/Users/demo/x\nand a long tail that goes on and on and on"])",
       R"(["line 1\nline 2\n/Users/demo/x\nand a long tail that goes on and on and on"])"},
      {"escaped surrogate pair becomes one character", R"(["/Users/demo/\ud83d\ude00"])",
       "[\"C:\\\\Users\\\\demo\\\\😀\"]"},
      {"invalid UTF-8 in a rewritten token is kept", "[\"/Users/demo/\xFF\"]",
       "[\"C:\\\\Users\\\\demo\\\\\xFF\"]"},
      {"CR LF line ends stay", "{\"cwd\":\"/Users/demo\"}\r\n{}\r\n",
       "{\"cwd\":\"C:\\\\Users\\\\demo\"}\r\n{}\r\n"},
      {"backslash as the last byte", "[\"/Users/demo\\", "[\"/Users/demo\\"},
      {"lone quote at the end", "[\"/Users/demo\"]\"", "[\"C:\\\\Users\\\\demo\"]\""},
      // Regression: a backslash right before a line feed let the token run on into the next
      // line, which then was read inside out and its path left alone.
      {"escaped line feed still ends the line", "{\"a\":\"x\\\n{\"cwd\":\"/Users/demo/x\"}",
       "{\"a\":\"x\\\n{\"cwd\":\"C:\\\\Users\\\\demo\\\\x\"}"},
      // Regression: a lone escaped surrogate has no UTF-8 form; written raw it made the line
      // invalid UTF-8, which the JSON reader rejects.
      {"lone escaped surrogate stays an escape", R"(["/Users/demo/\ud800x"])",
       R"(["C:\\Users\\demo\\\ud800x"])"},
  };
  return rows;
}

TEST(RewriteJsonPaths, RewritesWholeValuesOnly) {
  for (const auto& row : RewriteRows()) {
    EXPECT_EQ(RewriteJsonPaths(row.input, *row.mapper), row.expected) << row.name;
  }
}

TEST(RewriteJsonPaths, DecodesStringContent) {
  struct Row {
    const char* name;
    std::string content;
    bool hasEscapes;
    bool ok;
    std::string decoded;
  };
  const std::vector<Row> rows = {
      {"empty", "", false, true, ""},
      {"without escapes the bytes as they are", "a\\n\xFF", false, true, "a\\n\xFF"},
      {"short escapes", R"(\"\/\\\b\f\n\r\t)", true, true, "\"/\\\b\f\n\r\t"},
      {"\\u in either case", R"(\u00e9\u00E9)", true, true, "éé"},
      {"surrogate pair", R"(a\ud83d\ude00b)", true, true, "a😀b"},
      {"lone low surrogate", R"(\udc00)", true, true, "\xED\xB0\x80"},
      {"high surrogate without its pair", R"(\ud83dx\ude00)", true, true,
       "\xED\xA0\xBD"
       "x\xED\xB8\x80"},
      {"U+0000", R"(a\u0000b)", true, true, std::string("a\0b", 3)},
      {"backslash as the last byte", "a\\", true, false, ""},
      {"unknown escape", R"(\x)", true, false, ""},
      {"\\u with two digits", R"(\u12)", true, false, ""},
      {"\\u with a non-hex digit", R"(\u12G4)", true, false, ""},
      {"upper-case U", R"(\U00e9)", true, false, ""},
  };
  for (const auto& row : rows) {
    const std::string data = "\"" + row.content + "\"";
    std::string decoded = "stale";
    const auto last = static_cast<std::ptrdiff_t>(data.size()) - 2;
    EXPECT_EQ(DecodeJsonString(data, 1, last, row.hasEscapes, decoded), row.ok) << row.name;
    if (row.ok) {
      EXPECT_EQ(decoded, row.decoded) << row.name;
    }
  }
  std::string decoded;
  EXPECT_TRUE(DecodeJsonString("", 0, -1, false, decoded));
  EXPECT_EQ(decoded, "");
}

TEST(RewriteJsonPaths, EncodesStringContent) {
  struct Row {
    const char* name;
    std::string value;
    std::string encoded;
  };
  const std::vector<Row> rows = {
      {"quote and backslash", "a\"b\\c", R"(a\"b\\c)"},
      {"short escapes", "\b\t\n\f\r", R"(\b\t\n\f\r)"},
      {"other controls as lowercase \\u", std::string("\x1b\x01\0\x0b\x1f", 5),
       R"(\u001b\u0001\u0000\u000b\u001f)"},
      {"slash, DEL and non-ASCII raw", "/\x7f\xC3\xA9\xF0\x9F\x98\x80",
       "/\x7f\xC3\xA9\xF0\x9F\x98\x80"},
      {"lone surrogates as lowercase \\u", "\xED\xA0\x80\xED\xBF\xBF", R"(\ud800\udfff)"},
      {"other invalid UTF-8 kept", "a\xFF\xED\x9F\xBF\xED", "a\xFF\xED\x9F\xBF\xED"},
  };
  for (const auto& row : rows) EXPECT_EQ(EncodeJsonString(row.value), row.encoded) << row.name;
}

TEST(RewriteJsonPaths, HandsBackTheSameBufferWhenNothingChanges) {
  const std::string text =
      "\xEF\xBB\xBF{\"cwd\":\"/Users/demo\",\"x\":\"/Users/demo/\\u0061\"}\r\n";
  std::string data = text;
  const char* buffer = data.data();
  std::string out = RewriteJsonPaths(std::move(data), Identity());
  EXPECT_EQ(out, text);
  EXPECT_EQ(out.data(), buffer);

  std::string unmapped = "{\"cwd\":\"/Users/other/dev\",\"c\":\"cd /Users/demo\"}\n";
  buffer = unmapped.data();
  out = RewriteJsonPaths(std::move(unmapped), MacMapper());
  EXPECT_EQ(out, "{\"cwd\":\"/Users/other/dev\",\"c\":\"cd /Users/demo\"}\n");
  EXPECT_EQ(out.data(), buffer);
}

TEST(RewriteJsonPaths, RefusesTextsOfTwoGibibytes) {
  EXPECT_NO_THROW(RequireRewritableSize(kMaxRewriteSize));
  EXPECT_THROW_MSG(RequireRewritableSize(kMaxRewriteSize + 1), TError,
                   "Der Text ist zu groß für die Pfadumschreibung (2,15 GB oder mehr).");
}

// Text from pieces that matter to the lexer and the mapper, so that random joins hit quotes,
// escapes, line ends and mapped folders often.
std::string RandomText(std::mt19937& random, std::size_t maxPieces) {
  static const std::vector<std::string> pieces = {
      "\"",
      "\"",
      "\"",
      "\\",
      "\\\"",
      "\\\\",
      "\\/",
      "\\u00",
      "\\u0041",
      "\\ud83d",
      "\\ude00",
      "\\n",
      "\n",
      "\r\n",
      "/Users/demo",
      "/Users/demo/",
      "/users/demo",
      "/",
      "x",
      "C:\\x",
      "c:/x",
      "\\\\",
      "é",
      "\xFF",
      "\xED\xA0\x80",
      std::string(1, '\0'),
      "\x1b",
      "{",
      ":",
      ",",
      " ",
      "\xEF\xBB\xBF",
      "work",
      "\\u005c",
  };
  std::uniform_int_distribution<std::size_t> count(0, maxPieces);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string text;
  for (std::size_t n = count(random); n > 0; --n) text += pieces[pick(random)];
  return text;
}

// The table's inputs, then random texts of up to 24 and of up to 160 pieces.
std::vector<std::string> RowsAndRandomTexts(std::mt19937& random, int shortTexts, int longTexts) {
  std::vector<std::string> inputs;
  for (const auto& row : RewriteRows()) inputs.push_back(row.input);
  for (int i = 0; i < shortTexts; ++i) inputs.push_back(RandomText(random, 24));
  for (int i = 0; i < longTexts; ++i) inputs.push_back(RandomText(random, 160));
  return inputs;
}

TEST(RewriteJsonPaths, ChangesOnlyMappedTokensAndIdentityNothing) {
  std::mt19937 random(20240611);
  std::vector<std::string> inputs = RowsAndRandomTexts(random, 4000, 1000);
  // The text is read in blocks of 64 bytes: runs of backslashes and quotes on every side of a
  // block boundary.
  for (std::size_t pad = 56; pad < 72; ++pad) {
    for (std::size_t run = 1; run <= 4; ++run) {
      const std::string backslashes(run, '\\');
      std::string quoted(1, '"');
      quoted += std::string(pad, 'a') + backslashes + "\",\"/Users/demo/x\"";
      inputs.push_back(std::move(quoted));
      inputs.push_back(std::string(pad, ' ') + "\"/Users/demo/" + backslashes + "\"" + backslashes +
                       "\"x\"");
      inputs.push_back(std::string(pad, ' ') + backslashes + "\"/Users/demo\"\n\"" + backslashes +
                       "\n\"/Users/demo\"");
    }
  }

  const TPathMapper* mappers[] = {&MacMapper(), &WindowsCaseMapper(), &NestedMapper()};
  for (const std::string& input : inputs) {
    for (const TPathMapper* mapper : mappers) {
      const std::string output = RewriteJsonPaths(input, *mapper);
      const std::string violation = rewrite_check::Violation(input, output, *mapper);
      ASSERT_EQ(violation, "") << "input: " << input;
    }
    // Long enough to live outside the string object, so the buffer itself must come back.
    std::string copy = input + std::string(64, ' ');
    const char* buffer = copy.data();
    const std::string same = RewriteJsonPaths(std::move(copy), Identity());
    ASSERT_EQ(same, input + std::string(64, ' '));
    ASSERT_EQ(same.data(), buffer);
  }
}

// The text rewritten as a stream of pieces of the given lengths, one after the other, the rest
// as the last piece. peakHeldBack, if given, gets the most bytes held back after a piece.
std::string Streamed(std::string_view text, const std::vector<std::size_t>& lengths,
                     const TPathMapper& mapper, std::size_t* peakHeldBack = nullptr) {
  TJsonPathStream stream(mapper);
  std::string out;
  std::size_t at = 0;
  for (const std::size_t length : lengths) {
    if (length > text.size() - at) break;
    out += stream.Write(std::string(text.substr(at, length)));
    at += length;
    if (peakHeldBack) *peakHeldBack = std::max(*peakHeldBack, stream.HeldBack());
  }
  out += stream.WriteLast(std::string(text.substr(at)));
  EXPECT_EQ(stream.HeldBack(), 0u);
  return out;
}

std::vector<std::size_t> PiecesOf(std::size_t length, std::size_t total) {
  return std::vector<std::size_t>(length == 0 ? 0 : total / length + 1, length);
}

TEST(JsonPathStream, PiecesGiveTheBytesOfTheWholeRewrite) {
  std::mt19937 random(20250301);
  const std::vector<std::string> inputs = RowsAndRandomTexts(random, 1000, 150);
  const TPathMapper* mappers[] = {&MacMapper(), &WindowsCaseMapper(), &NestedMapper(), &Identity()};
  for (const std::string& input : inputs) {
    for (const TPathMapper* mapper : mappers) {
      const std::string whole = RewriteJsonPaths(input, *mapper);
      // Two pieces, cut at every place of a short text.
      if (input.size() <= 80) {
        for (std::size_t cut = 0; cut <= input.size(); ++cut) {
          ASSERT_EQ(Streamed(input, {cut}, *mapper), whole) << "cut at " << cut << " of: " << input;
        }
      }
      // Pieces of one length, some shorter and some longer than the lexer's blocks of 64.
      for (const std::size_t length : {1, 2, 3, 7, 63, 64, 65}) {
        ASSERT_EQ(Streamed(input, PiecesOf(length, input.size()), *mapper), whole)
            << "pieces of " << length << " of: " << input;
      }
      // Pieces of random lengths, empty ones among them.
      std::vector<std::size_t> lengths;
      for (std::size_t sum = 0; sum < input.size();) {
        lengths.push_back(std::uniform_int_distribution<std::size_t>(0, 20)(random));
        sum += lengths.back();
      }
      ASSERT_EQ(Streamed(input, lengths, *mapper), whole) << "random pieces of: " << input;
    }
  }
}

// Every token of the table cut at every place, in a line that puts it at every place of a block
// of 64 bytes: a piece boundary in a path, in each kind of escape and in a UTF-8 sequence.
TEST(JsonPathStream, TokensCutAnywhere) {
  struct Row {
    const char* name;
    std::string token;
    bool rewritten;
  };
  const std::vector<Row> rows = {
      {"path", R"("/Users/demo/src/app")", true},
      {"path with \\\\", R"("/Users/demo/a\\b")", true},
      {"path with \\\"", R"("/Users/demo/say \"hi\"")", true},
      {"path with \\u00XX", R"("/Users/demo/caf\u00e9 \u00FC")", true},
      {"path beginning with an escape", R"("\u002FUsers\/demo\/x")", true},
      {"path with a surrogate pair", R"("/Users/demo/\ud83d\ude00")", true},
      {"path with a lone surrogate", R"("/Users/demo/\ud800x")", true},
      {"path with UTF-8", "\"/Users/demo/Grüße/😀/ä\"", true},
      {"text with UTF-8", "\"Grüße 😀 /Users/demo\"", false},
      {"path with an escape not accepted", R"("/Users/demo/a\x")", false},
      {"path cut short by a line feed", "\"/Users/demo/x\n", false},
      {"line feed after a backslash", "\"/Users/demo\\\n", false},
      {"backslash runs before the quote", R"("x\\\\" "/Users/demo/\\\\")", true},
      {"escaped quote in a run", R"("/Users/demo\\\"x" "/Users/demo")", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RewriteJsonPaths(row.token, MacMapper()) != row.token, row.rewritten) << row.name;
    for (std::size_t pad = 0; pad < 66; pad += 5) {
      const std::string line = "{\"a\":\"" + std::string(pad, 'x') + "\",\"p\":" + row.token +
                               ",\"b\":\"/Users/demo\"}\n{\"c\":" + row.token + "}";
      const std::string whole = RewriteJsonPaths(line, MacMapper());
      const std::size_t first = line.find(row.token);
      for (std::size_t cut = first; cut <= first + row.token.size(); ++cut) {
        ASSERT_EQ(Streamed(line, {cut}, MacMapper()), whole)
            << row.name << ", pad " << pad << ", cut at " << cut;
        // And a piece of three bytes around every place, so an escape lies across two cuts.
        ASSERT_EQ(Streamed(line, {cut, 3}, MacMapper()), whole)
            << row.name << ", pad " << pad << ", cuts at " << cut;
      }
    }
  }
}

// A rule typed composed rewrites the decomposed spelling macOS writes, also where escapes make
// the decoded start longer than the rule (every letter two bytes more), and in every cut.
TEST(JsonPathStream, DecomposedPathsMeetComposedRules) {
  const TPathMapper mapper({TPathRule::Create("/Users/demo/Büröäöü", "C:\\Büröäöü")},
                           {.SourceWindows = false});
  const std::string mark = "\xCC\x88";  // U+0308
  const std::string decomposed = R"(Bu\u0308ro\u0308a\u0308o\u0308u\u0308)";
  const std::vector<std::pair<std::string, std::string>> rows = {
      {R"("\/Users\/demo\/)" + decomposed + R"(\/x")", "\"C:\\\\Büröäöü\\\\x\""},
      {"\"/Users/demo/Bu" + mark + "ro" + mark + "a" + mark + "o" + mark + "u" + mark + "\"",
       "\"C:\\\\Büröäöü\""},
      {R"("/Users/demo/)" + decomposed + R"(x")", R"("/Users/demo/)" + decomposed + R"(x")"},
  };
  for (const auto& [token, expected] : rows) {
    const std::string line = "{\"p\":" + token + "}";
    const std::string whole = RewriteJsonPaths(line, mapper);
    EXPECT_EQ(whole, "{\"p\":" + expected + "}") << token;
    for (std::size_t cut = 5; cut <= 5 + token.size(); ++cut) {
      ASSERT_EQ(Streamed(line, {cut}, mapper), whole) << token << ", cut at " << cut;
      ASSERT_EQ(Streamed(line, {cut, 3}, mapper), whole) << token << ", cuts at " << cut;
    }
  }
}

// A line far longer than a piece, made of paths and long texts, is held back only at the start
// of a token that may yet be a path, never as a whole line; a path longer than many pieces is
// held back whole, as its end decides its rewriting.
TEST(JsonPathStream, OneLongLineIsNotHeldBack) {
  std::string line = "[";
  std::mt19937 random(7);
  while (line.size() < 2'000'000) {
    line += R"({"cwd":"/Users/demo/src/app","t":")";
    // A start that no escape rule accepts settles the token as much as one that maps nothing.
    if (line.size() % 3 == 0) line += R"(/Users/\q )";
    const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 70'000)(random);
    for (std::size_t i = 0; i < length; i += 16) line += R"(Grüße \n\"x\" \\ )";
    line += R"(","k":"\/Users\/demo\/caf\u00e9"},)";
  }
  line += "{}]";
  for (const std::size_t piece : {4093, 65536, 262144}) {
    std::size_t peak = 0;
    const std::string streamed = Streamed(line, PiecesOf(piece, line.size()), MacMapper(), &peak);
    ASSERT_TRUE(streamed == RewriteJsonPaths(line, MacMapper())) << "pieces of " << piece;
    EXPECT_LE(peak, 128u) << "pieces of " << piece;
  }

  const std::string longPath = "{\"p\":\"/Users/demo/" + std::string(1'000'000, 'x') + "\"}";
  std::size_t peak = 0;
  const std::string streamed =
      Streamed(longPath, PiecesOf(65536, longPath.size()), MacMapper(), &peak);
  ASSERT_TRUE(streamed == RewriteJsonPaths(longPath, MacMapper()));
  EXPECT_NE(streamed.find("C:\\\\Users\\\\demo\\\\xxx"), std::string::npos);
  EXPECT_GT(peak, 900'000u);
}

}  // namespace
