// How a metadata object becomes a session: keys, defaults and lenient reading of odd values.
#include <gtest/gtest.h>

#include "storage/local/catalogue.h"

namespace {

// The file name matters only where the object gives no usable session id: its default
// "local_f.json" is where the "local_f" in the rows below comes from.
TLocalSession Read(const std::string& jsonText, const std::string& fileName = "local_f.json") {
  TLocalSession session;
  ReadSessionFields(json::Parse(jsonText), fileName, session);
  return session;
}

TEST(SessionMetadata, FieldsAndDefaults) {
  struct Row {
    const char* name;
    std::string json;
    std::string sessionId;
    std::string title;
    std::string cwd;
    std::int64_t lastActivity;
    bool archived;
  };
  // The activity time is taken from "lastActivityAt", then from "createdAt", then 0. Only integer
  // text is a time: 1.5 and 1e12 are passed over, so "createdAt" gives 7, while the string
  // "1700000000001" is accepted. Numbers read as text keep their spelling, so a cwd of 1.50 stays
  // "1.50" and does not become "1.5".
  const Row rows[] = {
      {"all keys",
       R"({"sessionId":"local_1","title":"Bericht \u00fcber M\u00e4rz","cwd":"C:\\Work","createdAt":5,"lastActivityAt":9,"isArchived":true})",
       "local_1", "Bericht über März", "C:\\Work", 9, true},
      {"nothing at all", "{}", "local_f", "Ohne Titel", "", 0, false},
      {"nulls count as absent",
       R"({"sessionId":null,"title":null,"cwd":null,"createdAt":null,"lastActivityAt":null,"isArchived":null})",
       "local_f", "Ohne Titel", "", 0, false},
      {"empty title", R"({"title":""})", "local_f", "Ohne Titel", "", 0, false},
      {"created only", R"({"createdAt":1700000000000})", "local_f", "Ohne Titel", "", 1700000000000,
       false},
      {"time as a string", R"({"lastActivityAt":"1700000000001"})", "local_f", "Ohne Titel", "",
       1700000000001, false},
      {"fraction counts as absent", R"({"createdAt":7,"lastActivityAt":1.5})", "local_f",
       "Ohne Titel", "", 7, false},
      {"exponent counts as absent", R"({"createdAt":7,"lastActivityAt":1e12})", "local_f",
       "Ohne Titel", "", 7, false},
      {"true as a time", R"({"lastActivityAt":true})", "local_f", "Ohne Titel", "", 1, false},
      {"numbers and booleans read as text", R"({"sessionId":42,"title":true,"cwd":1.50})", "42",
       "true", "1.50", 0, false},
      {"objects and arrays take defaults",
       R"({"sessionId":{},"title":[1],"cwd":{"a":1},"createdAt":[],"isArchived":{}})", "local_f",
       "Ohne Titel", "", 0, false},
      {"archived as a string", R"({"isArchived":"TRUE"})", "local_f", "Ohne Titel", "", 0, true},
      {"archived as a number", R"({"isArchived":0})", "local_f", "Ohne Titel", "", 0, false},
      {"first of duplicate keys", R"({"title":"eins","title":"zwei"})", "local_f", "eins", "", 0,
       false},
  };
  // Each row fills a fresh session, so no value of an earlier row can hide a default that was not
  // set.
  for (const auto& row : rows) {
    const TLocalSession s = Read(row.json);
    EXPECT_EQ(s.SessionId, row.sessionId) << row.name;
    EXPECT_EQ(s.Title, row.title) << row.name;
    EXPECT_EQ(s.Cwd, row.cwd) << row.name;
    EXPECT_EQ(s.LastActivity, row.lastActivity) << row.name;
    EXPECT_EQ(s.IsArchived, row.archived) << row.name;
  }
  // Only the last extension is cut from the file name, in any letter case, and the rest keeps its
  // spelling: "LOCAL_A.B.JSON" gives "LOCAL_A.B".
  EXPECT_EQ(Read("{}", "local_7f3e.json").SessionId, "local_7f3e");
  EXPECT_EQ(Read("{}", "LOCAL_A.B.JSON").SessionId, "LOCAL_A.B");
}

TEST(SessionMetadata, TranscriptIdList) {
  struct Row {
    const char* name;
    std::string json;
    std::vector<std::string> ids;
  };
  // The order is fixed by the keys and not by their place in the object: the first row lists the
  // prior ids first, yet "c" and "l" come before "p". The two single ids are read leniently, so 12
  // becomes "12", whereas the prior list takes strings only and drops the 5. Duplicates are found
  // across all three keys by exact spelling, so "A" and "a" both stay.
  const Row rows[] = {
      {"in key order",
       R"({"priorCliSessionIds":["p"],"lastAssistantCliSessionId":"l","cliSessionId":"c"})",
       {"c", "l", "p"}},
      {"same id twice gives one", R"({"cliSessionId":"a","lastAssistantCliSessionId":"a"})", {"a"}},
      {"only strings of the prior list, once each",
       R"({"priorCliSessionIds":["a",5,null,"a","b"]})",
       {"a", "b"}},
      {"prior list null", R"({"cliSessionId":"c","priorCliSessionIds":null})", {"c"}},
      {"prior list a string", R"({"priorCliSessionIds":"a"})", {}},
      {"prior list an object", R"({"priorCliSessionIds":{"a":"b"}})", {}},
      {"empty ids skipped", R"({"cliSessionId":"","priorCliSessionIds":["","x"]})", {"x"}},
      {"case matters", R"({"cliSessionId":"A","lastAssistantCliSessionId":"a"})", {"A", "a"}},
      {"a number reads as its text", R"({"cliSessionId":12})", {"12"}},
      {"null id", R"({"cliSessionId":null,"lastAssistantCliSessionId":"l"})", {"l"}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(TranscriptIdsOf(json::Parse(row.json)), row.ids) << row.name;
}

TEST(SessionMetadata, NewestFirst) {
  TSessionList sessions;
  // The 0 stands for a session without a known time and has to end up last. All times differ, so
  // the test says nothing about the order of equal ones.
  for (const std::int64_t t : {5, 0, 9, 7}) {
    sessions.push_back(std::make_unique<TLocalSession>());
    sessions.back()->LastActivity = t;
  }
  // Sorting moves the owning pointers within the list; the sessions themselves stay where they are
  // in memory.
  SortNewestFirst(sessions);
  std::vector<std::int64_t> order;
  for (const auto& s : sessions) order.push_back(s->LastActivity);
  EXPECT_EQ(order, (std::vector<std::int64_t>{9, 7, 5, 0}));
}

}  // namespace
