/*
 * Checks both directions between a manifest in memory and its JSON text: writing is held to exact
 * bytes, reading is lenient. Several tests fill a TManifest, serialize it, parse the result and
 * serialize again, so that a value lost on the way shows up as a difference in the text. Others
 * give Parse hand-written text with missing, odd or damaged values and look at the defaults it
 * chooses. Odd values never make parsing fail in these tests; text that is not exactly one JSON
 * object does. The manifest owns its sessions through unique pointers, so each test fills a
 * session before or after moving it in, but reaches it only through the manifest afterwards.
 */
#include "storage/package/manifest.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "tests/support/test_helpers.h"

namespace {

// The manifest is written with CR LF line ends, and this lets the expected text be spelled with
// "\n" alone. The input must hold no "\r" of its own, since "\r\n" would come out as "\r\r\n".
std::string Crlf(std::string_view lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(Manifest, SerializesByteForByte) {
  TManifest m;
  m.Format = "claude-mappenzug";
  m.Version = 1;
  m.CreatedAt = "2026-12-14T09:45:12.042Z";
  m.CreatedBy = "Mappenzug Windows 1.0";
  m.SourceOS = "windows";
  m.SourceHome = "C:\\Users\\demo";
  auto s = std::make_unique<TManifestSession>();
  s->SessionId = "local_1";
  s->AccountId = "acc";
  s->OrgId = "org";
  s->Title = "Café \"Bericht\"\t\\x";
  s->Cwd = "/Users/demo/app";
  s->LastActivityAt = 1700000000000;
  // The last, empty value is the memory project key, which is why the expected transcript ends
  // after "hasFolder".
  s->Transcripts.push_back({"cli-1", "-Users-demo-app", "/Users/demo/app", true, {}});
  m.Sessions.push_back(std::move(s));
  // This session keeps its defaults except for id and title. It pins down what an unset value
  // looks like: empty strings and empty lists are written, but a "lastActivityAt" of 0 is left
  // out.
  auto empty = std::make_unique<TManifestSession>();
  empty->SessionId = "local_2";
  empty->Title = "Ohne Titel";
  m.Sessions.push_back(std::move(empty));
  m.Memories.push_back({"-Users-demo-app", "/Users/demo/app"});

  // An empty list still takes two lines, with the closing bracket on its own line, and no line end
  // follows the last brace.
  const std::string expected = Crlf(
      "{\n"
      "  \"format\": \"claude-mappenzug\",\n"
      "  \"version\": 1,\n"
      "  \"createdAt\": \"2026-12-14T09:45:12.042Z\",\n"
      "  \"createdBy\": \"Mappenzug Windows 1.0\",\n"
      "  \"sourceOS\": \"windows\",\n"
      "  \"sourceHome\": \"C:\\\\Users\\\\demo\",\n"
      "  \"sessions\": [\n"
      "    {\n"
      "      \"sessionId\": \"local_1\",\n"
      "      \"accountId\": \"acc\",\n"
      "      \"orgId\": \"org\",\n"
      "      \"title\": \"Café \\\"Bericht\\\"\\t\\\\x\",\n"
      "      \"cwd\": \"/Users/demo/app\",\n"
      "      \"lastActivityAt\": 1700000000000,\n"
      "      \"isArchived\": false,\n"
      "      \"transcripts\": [\n"
      "        {\n"
      "          \"cliSessionId\": \"cli-1\",\n"
      "          \"projectKey\": \"-Users-demo-app\",\n"
      "          \"projectPath\": \"/Users/demo/app\",\n"
      "          \"hasFolder\": true\n"
      "        }\n"
      "      ],\n"
      "      \"fileHistory\": [\n"
      "      ]\n"
      "    },\n"
      "    {\n"
      "      \"sessionId\": \"local_2\",\n"
      "      \"accountId\": \"\",\n"
      "      \"orgId\": \"\",\n"
      "      \"title\": \"Ohne Titel\",\n"
      "      \"cwd\": \"\",\n"
      "      \"isArchived\": false,\n"
      "      \"transcripts\": [\n"
      "      ],\n"
      "      \"fileHistory\": [\n"
      "      ]\n"
      "    }\n"
      "  ],\n"
      "  \"memories\": [\n"
      "    {\n"
      "      \"projectKey\": \"-Users-demo-app\",\n"
      "      \"projectPath\": \"/Users/demo/app\"\n"
      "    }\n"
      "  ]\n"
      "}");
  const std::string written = m.Serialize();
  EXPECT_EQ(written, expected);

  // What we write reads back as the same manifest.
  const auto back = TManifest::Parse(written);
  // Comparing the text again instead of single fields covers everything that is written, including
  // the order of sessions and the omitted time.
  EXPECT_EQ(back->Serialize(), expected);
  EXPECT_TRUE(back->SourceWindows());
}

// A transcript in a worktree or subfolder of a repository names the root's memory project
// besides its own; only then does its object carry the key, so other packages stay as they were.
TEST(Manifest, MemoryProjectKeyOnlyWhereItDiffers) {
  struct Row {
    const char* name;
    const char* memoryKey;
    const char* written;  // the line after "hasFolder", or "" for none
    const char* readBack;
  };
  // The middle text starts with a comma because the comma belongs to the end of the "hasFolder"
  // line before it. In the last row the key equals the transcript's own project key, so it is
  // neither written nor read back.
  const Row rows[] = {
      {"none", "", "", ""},
      {"the repository's root", "-Users-demo-app",
       ",\n          \"memoryProjectKey\": \"-Users-demo-app\"", "-Users-demo-app"},
      {"its own key says nothing more", "-Users-demo-app-sub", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TManifest m;
    auto s = std::make_unique<TManifestSession>();
    s->SessionId = "local_1";
    s->Transcripts.push_back(
        {"cli-1", "-Users-demo-app-sub", "/Users/demo/app/sub", false, row.memoryKey});
    m.Sessions.push_back(std::move(s));
    const std::string written = m.Serialize();
    // The closing brace is part of the searched text. With an empty row.written it proves that
    // nothing stands between "hasFolder" and the end of the object.
    const std::string transcript =
        Crlf(std::string("          \"hasFolder\": false") + row.written + "\n        }");
    EXPECT_NE(written.find(transcript), std::string::npos) << written;
    EXPECT_EQ(TManifest::Parse(written)->Sessions[0]->Transcripts[0].MemoryProjectKey,
              row.readBack);
  }
  // Written by hand with its own key: read as none.
  const auto own = TManifest::Parse(
      R"({"sessions": [{"sessionId": "a", "transcripts": [{"projectKey": "k",)"
      R"( "memoryProjectKey": "k"}, {"projectKey": "k", "memoryProjectKey": "r"}]}]})");
  EXPECT_EQ(own->Sessions[0]->Transcripts[0].MemoryProjectKey, "");
  // "r" differs from the project key "k" and is therefore kept.
  EXPECT_EQ(own->Sessions[0]->Transcripts[1].MemoryProjectKey, "r");
}

TEST(Manifest, ParseTakesDefaultsForMissingAndOddValues) {
  // The byte-order mark, the blank before the object and the line end after it are all accepted.
  // The session list holds a number, an empty object and two filled objects; the number is
  // dropped, so the later indices are one lower than the positions in the text.
  const auto m = TManifest::Parse(
      "\xEF\xBB\xBF {\"format\": 5, \"version\": \"1\", \"sessions\": [1, {}, {\"title\": \"\","
      " \"cwd\": \"/u/x\", \"lastActivityAt\": 2.5, \"isArchived\": \"TRUE\", \"transcripts\":"
      " [null, {\"projectPath\": null, \"hasFolder\": 1}], \"fileHistory\": [\"a\", 5, true,"
      " null, {}, []]}, {\"lastActivityAt\": \"3.5\", \"transcripts\": {}}],"
      " \"memories\": [{\"projectKey\": \"k\"}, 7]} \r\n");
  EXPECT_EQ(m->Format, "5");
  EXPECT_EQ(m->Version, 1);
  // A manifest that names no system is taken as one from macOS, and SourceWindows() follows from
  // that.
  EXPECT_EQ(m->SourceOS, "macos");
  EXPECT_FALSE(m->SourceWindows());
  ASSERT_EQ(m->Sessions.size(), 3u);
  // Only a missing title gets the placeholder; the empty title checked below is left alone.
  // Session metadata differs here and replaces an empty title too.
  EXPECT_EQ(m->Sessions[0]->Title, "Ohne Titel");
  EXPECT_EQ(m->Sessions[0]->LastActivityAt, 0);
  const TManifestSession& s = *m->Sessions[1];
  EXPECT_EQ(s.Title, "");          // an empty title stays empty
  // Unlike the times in session metadata, where a fraction counts as absent, a fraction here is
  // rounded.
  EXPECT_EQ(s.LastActivityAt, 2);  // rounded, halves to even
  EXPECT_TRUE(s.IsArchived);
  // The null in the list is no transcript and is dropped, which makes the object after it the
  // first.
  ASSERT_EQ(s.Transcripts.size(), 1u);
  EXPECT_EQ(s.Transcripts[0].ProjectPath, "/u/x");  // null takes the session's cwd
  EXPECT_TRUE(s.Transcripts[0].HasFolder);
  // This list drops nothing: each of the six items keeps its place, with numbers, booleans and
  // null as their text and with objects and arrays as empty strings.
  EXPECT_EQ(s.FileHistory, (std::vector<std::string>{"a", "5", "true", "null", "", ""}));
  // The string "3.5" is read like a number, and the half goes to the even neighbour 4, just as 2.5
  // went to 2.
  EXPECT_EQ(m->Sessions[2]->LastActivityAt, 4);
  EXPECT_TRUE(m->Sessions[2]->Transcripts.empty());
  ASSERT_EQ(m->Memories.size(), 1u);
  // A memory entry belongs to no session, so there is no working folder to stand in for its
  // missing path.
  EXPECT_EQ(m->Memories[0].ProjectPath, "");
}

// What Claude Code keeps beside a transcript is described by keys that a transcript without
// them does not carry, so that older packages keep their bytes and older readers pass over them.
TEST(Manifest, PlansTasksAndTodosOfATranscript) {
  TManifest m;
  auto s = std::make_unique<TManifestSession>();
  s->SessionId = "local_1";
  // The members not named in the braces keep their defaults, so both transcripts start without
  // plans, tasks or to-do lists; only the first gets some.
  s->Transcripts.push_back({"t-1", "k", "C:\\w", false});
  s->Transcripts.push_back({"t-2", "k", "C:\\w", false});
  s->Transcripts[0].Plans = {"funkelnder-tiger"};
  s->Transcripts[0].HasTasks = true;
  s->Transcripts[0].Todos = {"t-1-agent-t-1.json", "t-1-agent-a7.json"};
  m.Sessions.push_back(std::move(s));
  const std::string bytes = m.Serialize();
  EXPECT_NE(bytes.find(Crlf("          \"hasFolder\": false,\n"
                            "          \"plans\": [\n"
                            "            \"funkelnder-tiger\"\n"
                            "          ],\n"
                            "          \"hasTasks\": true,\n"
                            "          \"todos\": [\n")),
            std::string::npos)
      << bytes;
  // The second transcript has none of them: its object ends after "hasFolder".
  EXPECT_NE(bytes.find(Crlf("          \"hasFolder\": false\n        }\n      ]")),
            std::string::npos)
      << bytes;

  const auto back = TManifest::Parse(bytes);
  const TManifestTranscript& t = back->Sessions[0]->Transcripts[0];
  EXPECT_EQ(t.Plans, std::vector<std::string>{"funkelnder-tiger"});
  EXPECT_TRUE(t.HasTasks);
  EXPECT_EQ(t.Todos, (std::vector<std::string>{"t-1-agent-t-1.json", "t-1-agent-a7.json"}));
  // Equal bytes also show that the second transcript gained no keys by being read.
  EXPECT_EQ(back->Serialize(), bytes);
  EXPECT_FALSE(back->Sessions[0]->Transcripts[1].HasTasks);

  // Items that name no file are passed over.
  const auto odd = TManifest::Parse(
      R"({"sessions":[{"transcripts":[{"plans":["a",5,null],"hasTasks":"ja","todos":{}}]}]})");
  // Here 5 and null are dropped, unlike in the file history, where they become text. "ja" is no
  // boolean word and reads as false, and an object in place of the list gives an empty list.
  const TManifestTranscript& o = odd->Sessions[0]->Transcripts[0];
  EXPECT_EQ(o.Plans, std::vector<std::string>{"a"});
  EXPECT_FALSE(o.HasTasks);
  EXPECT_TRUE(o.Todos.empty());
}

// The configuration folder that the export read travels as "sourceConfigDir"; a package of an
// older version has none, and its source home's ".claude" stands in.
TEST(Manifest, SourceConfigFolder) {
  TManifest m;
  m.Format = "claude-mappenzug";
  m.Version = 1;
  m.SourceOS = "windows";
  m.SourceHome = "C:\\Users\\demo";
  // An unset configuration folder leaves no key behind, and SourceConfigFolder() then derives the
  // path from the source home.
  EXPECT_EQ(m.Serialize().find("sourceConfigDir"), std::string::npos);
  EXPECT_EQ(m.SourceConfigFolder(), "C:\\Users\\demo\\.claude");
  m.SourceConfigDir = "D:\\claude-config";
  const std::string written = m.Serialize();
  // The folder has its fixed place between the home and the sessions. The line ends are spelled
  // out because this text does not go through Crlf.
  EXPECT_NE(written.find("  \"sourceHome\": \"C:\\\\Users\\\\demo\",\r\n"
                         "  \"sourceConfigDir\": \"D:\\\\claude-config\",\r\n"
                         "  \"sessions\""),
            std::string::npos)
      << written;
  const auto back = TManifest::Parse(written);
  EXPECT_EQ(back->SourceConfigDir, "D:\\claude-config");
  EXPECT_EQ(back->SourceConfigFolder(), "D:\\claude-config");
  EXPECT_EQ(back->Serialize(), written);

  struct Row {
    const char* os;
    const char* home;
    const char* expected;
  };
  // A separator already at the end of the home is kept, so "C:/Users/demo/" keeps its slash and
  // gets no second one; without one, the source system decides which is added. An empty home gives
  // an empty result, since ".claude" alone would be a relative path.
  const Row rows[] = {
      {"macos", "/Users/demo", "/Users/demo/.claude"},
      {"macos", "/Users/demo/", "/Users/demo/.claude"},
      {"windows", "C:\\Users\\demo\\", "C:\\Users\\demo\\.claude"},
      {"windows", "C:/Users/demo/", "C:/Users/demo/.claude"},
      {"windows", "", ""},
  };
  for (const Row& row : rows) {
    TManifest old;
    old.SourceOS = row.os;
    old.SourceHome = row.home;
    EXPECT_EQ(old.SourceConfigFolder(), row.expected) << row.home;
  }
}

TEST(Manifest, VersionReading) {
  struct Row {
    const char* name;
    const char* text;
    std::int32_t version;
  };
  // Only integer text counts, so 1.5 and "1.0" both give 0, the value of a missing version. Twenty
  // nines do not fit in 32 bits and are held at the largest value, 2147483647, so a comparison
  // with a known version still finds the package newer.
  const Row rows[] = {
      {"missing", "{}", 0},
      {"integer", "{\"version\": 2}", 2},
      {"fraction is not integer text", "{\"version\": 1.5}", 0},
      {"string with fraction", "{\"version\": \"1.0\"}", 0},
      {"true", "{\"version\": true}", 1},
      {"negative", "{\"version\": -3}", -3},
      // Regression: a version beyond 32 bits must still read as newer, not as 0.
      {"beyond 32 bits", "{\"version\": 99999999999999999999}", 2147483647},
  };
  for (const Row& row : rows)
    EXPECT_EQ(TManifest::Parse(row.text)->Version, row.version) << row.name;
}

// Regression: one bad byte made the whole package unreadable.
TEST(Manifest, InvalidUtf8ReadsAsReplacementCharacter) {
  // The single byte FC becomes one replacement character. E2 82 is the start of a three-byte
  // sequence cut off by the closing quote; both bytes together give one replacement character, and
  // the quote still ends the string.
  const auto m = TManifest::Parse(
      "{\"format\":\"claude-mappenzug\",\"sessions\":[{\"title\":\"M\xFCller \xE2\x82\"}]}");
  ASSERT_EQ(m->Sessions.size(), 1u);
  EXPECT_EQ(m->Sessions[0]->Title, "M�ller �");
}

TEST(Manifest, UnreadableText) {
  // The array and the string are valid JSON but not objects, and the others are empty, incomplete
  // or go on after the first object. All give the same message, so a caller cannot tell the causes
  // apart by it.
  const char* texts[] = {"", "[]", "\"x\"", "{\"a\": 1} x", "{\"a\": }", "{} {}"};
  for (const char* text : texts)
    EXPECT_THROW_MSG(TManifest::Parse(text), TError, "manifest.json ist nicht lesbar.") << text;
}

}  // namespace
