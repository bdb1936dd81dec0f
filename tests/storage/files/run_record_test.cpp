// The run record's lines: written and read back, a torn or damaged tail, the counts.
#include <gtest/gtest.h>

#include "storage/files/run_record.h"

namespace {

// Writes one header and a fixed list of steps as text lines, parses them again and compares the
// fields. The header line has to come first, followed by one line per step in the order of the
// changes. Damaged variants are cut or patched from the same whole text, and the parser must
// return the steps before the damage. An absent or torn header gives an empty record, whereas a
// complete but unusable first line gives none.
const TRunRecordHeader kHeader{.Kind = "import",
                               .StartedAt = 1767600000123,
                               .Source = "C:\\Pakete\\Grüße.zip",
                               .Sessions = {"local_a", "local_b"},
                               .ConfigDir = "C:\\Users\\a\\.claude",
                               .AppDir = "C:\\Users\\a\\AppData\\Roaming\\Claude"};

// Tests refer to these by position: the second step is compared as literal text, and the last is
// the one torn off. The order therefore matters when steps are added.
const TRunStep kSteps[] = {
    {.Kind = TRunStepKind::Folder, .Path = "C:\\p"},
    {.Kind = TRunStepKind::Create, .Path = "C:\\p\\neu.jsonl", .Size = 12, .Crc = 0x0000abcd},
    {.Kind = TRunStepKind::Replace,
     .Path = "C:\\h.jsonl",
     .Backup = "history.jsonl",
     .Size = 3,
     .Crc = 0xfedcba98,
     .Lines = {"{\"display\":\"ä\"}"}},
    {.Kind = TRunStepKind::Remove, .Path = "C:\\p\\alt", .Backup = "projects\\p\\alt"},
    {.Kind = TRunStepKind::RemoveFolder, .Path = "C:\\q"},
    // Written twice: counted once, by its first step.
    {.Kind = TRunStepKind::Create, .Path = "C:\\p\\neu.jsonl", .Size = 13, .Crc = 1},
};

std::string Record() {
  std::string text = RunRecordHeaderLine(kHeader);
  for (const TRunStep& step : kSteps) text += RunStepLine(step);
  return text;
}

// Compares the parsed steps with the first count entries of kSteps. The size check comes first and
// leaves the function on failure, so the loop cannot index past either list.
void ExpectSteps(const TRunRecord& record, std::size_t count) {
  ASSERT_EQ(record.Steps.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    const TRunStep& got = record.Steps[i];
    EXPECT_EQ(static_cast<int>(got.Kind), static_cast<int>(kSteps[i].Kind)) << i;
    EXPECT_EQ(got.Path, kSteps[i].Path) << i;
    EXPECT_EQ(got.Backup, kSteps[i].Backup) << i;
    EXPECT_EQ(got.Lines, kSteps[i].Lines) << i;
    // Only these two kinds are given a size and checksum in kSteps.
    if (got.Kind == TRunStepKind::Create || got.Kind == TRunStepKind::Replace) {
      EXPECT_EQ(got.Size, kSteps[i].Size) << i;
      EXPECT_EQ(got.Crc, kSteps[i].Crc) << i;
    }
  }
}

TEST(RunRecord, LinesReadBackAsWritten) {
  const auto record = ParseRunRecord(Record());
  // The result is dereferenced below, so an empty one must end the test here.
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Header.Kind, kHeader.Kind);
  EXPECT_EQ(record->Header.StartedAt, kHeader.StartedAt);
  EXPECT_EQ(record->Header.Source, kHeader.Source);
  EXPECT_EQ(record->Header.Sessions, kHeader.Sessions);
  EXPECT_EQ(record->Header.ConfigDir, kHeader.ConfigDir);
  EXPECT_EQ(record->Header.AppDir, kHeader.AppDir);
  ExpectSteps(*record, std::size(kSteps));
  // Two create steps name the same path and count as one new file. Replaced is 2 although there is
  // a single Replace step, so that count covers another kind of step too.
  EXPECT_EQ(CountChanges(*record).Created, 1);
  EXPECT_EQ(CountChanges(*record).Replaced, 2);
}

TEST(RunRecord, EveryLineEndsTheLineAndTheCrcIsZlibs) {
  // The checksum is written as eight lower-case hex digits with leading zeros, and backslashes in
  // the path are doubled as JSON needs.
  EXPECT_EQ(RunStepLine(kSteps[1]),
            R"({"step":"create","path":"C:\\p\\neu.jsonl","size":12,"crc32":"0000abcd"})"
            "\n");
  EXPECT_EQ(Crc32Of("123456789"), 0xcbf43926u);
  // Passing the checksum of the first part as the start value continues it, so 1234 and then 56789
  // give the value of the whole text.
  EXPECT_EQ(Crc32Of("56789", Crc32Of("1234")), 0xcbf43926u);
}

// A run killed while it wrote a line leaves that line torn: it is its one change not begun.
TEST(RunRecord, ATornOrDamagedTailEndsTheSteps) {
  const std::string whole = Record();
  const std::string last = RunStepLine(kSteps[std::size(kSteps) - 1]);
  // Six steps are written, so five remain when the last is damaged.
  const std::size_t complete = std::size(kSteps) - 1;
  struct Row {
    std::string text;
    std::size_t steps;
  };
  // In the first row only the line feed is missing: the JSON is complete, but the step still does
  // not count. In the last two rows an intact step follows the bad line and is dropped as well,
  // since parsing ends at the first line it cannot use.
  const Row rows[] = {
      {whole.substr(0, whole.size() - 1), complete},
      {whole.substr(0, whole.size() - last.size() + 5), complete},
      {whole.substr(0, whole.size() - last.size()) + "{\"step\":\"create\"}\n" + last, complete},
      {whole.substr(0, whole.size() - last.size()) + "kaputt\n" + last, complete},
  };
  for (const Row& row : rows) {
    const auto record = ParseRunRecord(row.text);
    ASSERT_TRUE(record);
    ExpectSteps(*record, row.steps);
  }
  const std::string header = RunRecordHeaderLine(kHeader);
  // Killed before its first change, the run left a record without a line.
  for (const std::string& torn : {std::string(), header.substr(0, header.size() - 1)}) {
    const auto record = ParseRunRecord(torn);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Header.Kind, "");
    EXPECT_TRUE(record->Steps.empty());
  }
  EXPECT_FALSE(ParseRunRecord("kaputt\n"));
  EXPECT_FALSE(ParseRunRecord("{\"record\":2,\"kind\":\"import\"}\n"));
  // A header without any step is a valid record.
  EXPECT_TRUE(ParseRunRecord(header));
}

}  // namespace
