// Which prompt history lines belong to a session, and how added lines join a history file.
#include "storage/local/prompt_history.h"

#include <gtest/gtest.h>

#include "paths/uPfade.h"

namespace {

TEST(PromptHistoryTest, LinesOfASession) {
  // The transcript ids of the session, its working folder, and the first and last moment of its
  // life.
  const THistorySession session{{"t-1", "t-2"}, R"(C:\Users\anna\Projekt)", 1000, 5000};
  const struct {
    const char* Line;
    bool Belongs;
  } cases[] = {
      {R"({"display":"a","timestamp":9999,"project":"X","sessionId":"t-2"})", true},
      {R"({"display":"a","timestamp":3000,"project":"C:\\Users\\anna\\Projekt","sessionId":"t-9"})",
       false},
      {R"({"display":"a","timestamp":1000,"project":"C:\\Users\\anna\\Projekt"})", true},
      {R"({"display":"a","timestamp":5000,"project":"c:\\users\\ANNA\\projekt"})", true},
      {R"({"display":"a","timestamp":999,"project":"C:\\Users\\anna\\Projekt"})", false},
      {R"({"display":"a","timestamp":5001,"project":"C:\\Users\\anna\\Projekt"})", false},
      {R"({"display":"a","timestamp":3000,"project":"C:\\Users\\anna\\Projekt\\sub"})", false},
      {R"({"display":"a","project":"C:\\Users\\anna\\Projekt"})", false},
      {R"(kein JSON)", false},
  };
  // A session id in the line decides alone: t-2 belongs despite a foreign project and time, t-9
  // does not although both fit. Without an id the whole project path must match, ignoring letter
  // case, and the time must lie within 1000 to 5000, both ends included. A line without a
  // timestamp is not claimed.
  for (const auto& c : cases) EXPECT_EQ(HistoryLineBelongsTo(c.Line, session), c.Belongs) << c.Line;

  // A session whose life is unknown claims no line without a session id.
  const THistorySession unknown{{"t-1"}, R"(C:\Users\anna\Projekt)", 0, 0};
  EXPECT_FALSE(
      HistoryLineBelongsTo(R"({"timestamp":3,"project":"C:\\Users\\anna\\Projekt"})", unknown));
}

TEST(PromptHistoryTest, ProjectMappedAsAWholePath) {
  const TPathMapper mapper({TPathRule::Create("/Users/demo", R"(C:\Users\jo)")},
                           {.SourceWindows = false});
  // Only the project member is mapped. The display text is what the user typed and stays as it is,
  // even where it holds the same path.
  EXPECT_EQ(MapHistoryLine(R"({"display":"/Users/demo/x","timestamp":1,"project":"/Users/demo/a"})",
                           mapper),
            R"({"display":"/Users/demo/x","timestamp":1,"project":"C:\\Users\\jo\\a"})");
  // Unmapped lines keep their bytes.
  const std::string other = R"({"display":"\u00e4","timestamp":1,"project":"/Volumes/x"})";
  EXPECT_EQ(MapHistoryLine(other, mapper), other);
}

TEST(PromptHistoryTest, MergeInTimeOrderWithoutRepeats) {
  // Mixes CR LF and LF, a damaged line, a blank line and a last line without an end, to which
  // nothing may be glued.
  const std::string existing =
      "{\"display\":\"a\",\"timestamp\":10,\"project\":\"P\"}\r\n"
      "kaputt\n"
      "\n"
      "{\"display\":\"c\",\"timestamp\":30,\"project\":\"P\"}";
  // Starts at a value that no count can have, so a merge that fails to set it is noticed.
  std::int32_t added = -1;
  const std::string merged =
      MergeHistory(existing,
                   {"{\"display\":\"d\",\"timestamp\":40,\"project\":\"P\"}",
                    "{\"timestamp\":10,\"project\":\"P\",\"display\":\"a\"}",  // there already
                    "{\"display\":\"b\",\"timestamp\":20,\"project\":\"P\"}",
                    "{\"display\":\"c\",\"timestamp\":30,\"project\":\"Q\"}",
                    "{\"display\":\"b\",\"timestamp\":20,\"project\":\"P\"}",  // twice
                    "{\"display\":\"z\",\"timestamp\":5,\"project\":\"P\"}", "kein JSON"},
                   added);
  // Of seven lines d, b, z and the c of project Q are added. The repeated a is recognised despite
  // its different member order, the second b is dropped, and so is the line that is not JSON.
  EXPECT_EQ(added, 4);
  // The damaged line has no time of its own and stays behind the line it followed. The blank line
  // goes, and every line now ends in a single LF.
  EXPECT_EQ(merged,
            "{\"display\":\"z\",\"timestamp\":5,\"project\":\"P\"}\n"
            "{\"display\":\"a\",\"timestamp\":10,\"project\":\"P\"}\n"
            "kaputt\n"
            "{\"display\":\"b\",\"timestamp\":20,\"project\":\"P\"}\n"
            "{\"display\":\"c\",\"timestamp\":30,\"project\":\"P\"}\n"
            "{\"display\":\"c\",\"timestamp\":30,\"project\":\"Q\"}\n"
            "{\"display\":\"d\",\"timestamp\":40,\"project\":\"P\"}\n");
}

}  // namespace
