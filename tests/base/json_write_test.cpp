/*
 * Checks the indented and the compact JSON writer, mostly against exact expected bytes. The
 * indented layout is compared for a tree built in memory, string escapes for a table of values
 * that also serve as keys, and numbers and literals by parsing a text and writing it back. The
 * last test has no expected text: it sends conformance documents through both writers and compares
 * the reparsed values.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/json.h"
#include "tests/support/test_helpers.h"

namespace {

using json::Value;

// Add and Push return a reference to the child just stored, so nested values are filled in place.
// Each reference is finished with before its parent gets another child.
Value ManifestLikeTree() {
  Value root = Value::Object();
  root.Add("format", Value::String("claude-mappenzug"));
  root.Add("version", Value::Integer(1));
  Value& sessions = root.Add("sessions", Value::Array());
  Value& session = sessions.Push(Value::Object());
  // Quote, backslash and tab need escapes, while é must stay raw in the indented form.
  session.Add("title", Value::String("Say \"hi\" \\ \tcafé"));
  session.Add("cwd", Value::String("/Users/demo/app"));
  // Too large for 32 bits, so a narrowed integer would show up in the output.
  session.Add("lastActivityAt", Value::Integer(1700000000000));
  session.Add("isArchived", Value::Bool(false));
  Value& transcript = session.Add("transcripts", Value::Array()).Push(Value::Object());
  transcript.Add("cliSessionId", Value::String("c1"));
  transcript.Add("hasFolder", Value::Bool(true));
  session.Add("fileHistory", Value::Array());
  root.Add("memories", Value::Array());
  root.Add("extra", Value::Object());
  Value& list = root.Add("list", Value::Array());
  list.Push(Value::String("a"));
  list.Push(Value::Array());
  list.Push(Value::Object());
  list.Push(Value::Null());
  return root;
}

TEST(JsonWrite, IndentedManifestLayout) {
  // Lines end in CRLF, and nothing follows the last brace. An empty array or object still breaks
  // the line, with its closing bracket at the indentation of the line that opened it.
  const std::string expected =
      "{\r\n"
      "  \"format\": \"claude-mappenzug\",\r\n"
      "  \"version\": 1,\r\n"
      "  \"sessions\": [\r\n"
      "    {\r\n"
      "      \"title\": \"Say \\\"hi\\\" \\\\ \\tcafé\",\r\n"
      "      \"cwd\": \"/Users/demo/app\",\r\n"
      "      \"lastActivityAt\": 1700000000000,\r\n"
      "      \"isArchived\": false,\r\n"
      "      \"transcripts\": [\r\n"
      "        {\r\n"
      "          \"cliSessionId\": \"c1\",\r\n"
      "          \"hasFolder\": true\r\n"
      "        }\r\n"
      "      ],\r\n"
      "      \"fileHistory\": [\r\n"
      "      ]\r\n"
      "    }\r\n"
      "  ],\r\n"
      "  \"memories\": [\r\n"
      "  ],\r\n"
      "  \"extra\": {\r\n"
      "  },\r\n"
      "  \"list\": [\r\n"
      "    \"a\",\r\n"
      "    [\r\n"
      "    ],\r\n"
      "    {\r\n"
      "    },\r\n"
      "    null\r\n"
      "  ]\r\n"
      "}";
  EXPECT_EQ(json::WriteIndented(ManifestLikeTree()), expected);
  EXPECT_EQ(json::WriteIndented(Value::Object()), "{\r\n}");
  EXPECT_EQ(json::WriteIndented(Value::Integer(-5)), "-5");
}

struct EscapeRow {
  const char* name;
  // A std::string because one row holds a NUL byte and passes its length, 3, explicitly.
  std::string value;
  std::string indented;
  std::string compact;
};

// The indented writer leaves valid non-ASCII text raw; the compact one writes it as UTF-16 units
// in upper-case hex. For 😀, U+1F600 less 0x10000 is 0xF600, whose upper and lower ten bits give
// D83D and DE00. Lone surrogates are escaped by both.
TEST(JsonWrite, StringEscapes) {
  const EscapeRow rows[] = {
      {"short escapes", "\"\\\b\f\n\r\t", R"("\"\\\b\f\n\r\t")", R"("\"\\\b\f\n\r\t")"},
      {"other controls, upper-case hex", std::string("\0\x01\x1F", 3), R"("\u0000\u0001\u001F")",
       R"("\u0000\u0001\u001F")"},
      {"slash and DEL stay raw", "/a\x7F", "\"/a\x7F\"", "\"/a\x7F\""},
      {"accented letter", "é", "\"é\"", R"("\u00E9")"},
      {"last BMP character", "\xEF\xBF\xBF", "\"\xEF\xBF\xBF\"", R"("\uFFFF")"},
      {"outside the BMP", "😀", "\"😀\"", R"("\uD83D\uDE00")"},
      {"lone surrogates", "a\xED\xA0\x80z\xED\xBF\xBF", R"("a\uD800z\uDFFF")",
       R"("a\uD800z\uDFFF")"},
      {"U+D7FF is no surrogate", "\xED\x9F\xBF", "\"\xED\x9F\xBF\"", R"("\uD7FF")"},
      {"mixed run", "xä€!", "\"xä€!\"", R"("x\u00E4\u20AC!")"},
  };
  for (const EscapeRow& row : rows) {
    EXPECT_EQ(json::WriteIndented(Value::String(row.value)), row.indented) << row.name;
    EXPECT_EQ(json::WriteCompact(Value::String(row.value)), row.compact) << row.name;
    // Keys follow the same rules as values.
    Value object = Value::Object();
    object.Add(row.value, Value::Integer(1));
    EXPECT_EQ(json::WriteCompact(object), "{" + row.compact + ":1}") << row.name;
    EXPECT_EQ(json::WriteIndented(object), "{\r\n  " + row.indented + ": 1\r\n}") << row.name;
  }
}

// Numbers keep their spelling (-0, 1E+2, 1.50), and members keep their order, including the second
// "b".
TEST(JsonWrite, CompactKeepsNumbersOrderAndLiterals) {
  // Already in the compact form, so writing it back gives the same bytes.
  const std::string text =
      R"({"b":[1,-0,1E+2,1.50,true,false,null,{},[]],"a":{"c":"/x\u00E9\uD83D\uDE00"},)"
      R"("b":"dup"})";
  EXPECT_EQ(json::WriteCompact(json::Parse(text)), text);
  EXPECT_EQ(json::WriteCompact(json::Parse(" [ 1 , { \"k\" : \"v\" } ] ")), R"([1,{"k":"v"}])");
}

TEST(JsonWrite, ConformanceValuesSurviveBothWriters) {
  int checked = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(testsupport::SharedDir() / "testdata/json-parsing")) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("y_")) continue;
    const Value v = json::Parse(testsupport::ReadAll(entry.path()));
    // Documents with a scalar at the top are left out and not counted.
    if (!v.IsArray() && !v.IsObject()) continue;
    // Values are compared, not bytes, since whitespace and escapes in the files may differ from
    // what the writers produce.
    EXPECT_EQ(json::Parse(json::WriteCompact(v)), v) << name;
    EXPECT_EQ(json::Parse(json::WriteIndented(v)), v) << name;
    ++checked;
  }
  // Without this, a nearly empty directory would pass with hardly anything checked.
  EXPECT_GT(checked, 80);
}

}  // namespace
