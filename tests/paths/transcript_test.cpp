// Real transcripts written by Claude Code on Linux and macOS, rewritten for a Windows computer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"
#include "paths/uPfade.h"
#include "tests/paths/rewrite_check.h"
#include "tests/support/test_helpers.h"

namespace {

std::filesystem::path TranscriptDir() {
  return testsupport::SharedDir() / "testdata" / "transcripts";
}

// Splits at "\n" and drops the breaks. A final break adds no empty line, while an empty line in
// between is kept: "a\n\nb\n" gives "a", "" and "b". Line numbers in the failure messages count on
// that.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Gathers results over many calls of CompareTrees, so one instance can serve all lines of a file.
struct TTreeComparison {
  int Rewritten = 0;            // strings (keys or values) that now hold their mapped path
  int ContainingUnchanged = 0;  // strings that mention the folder but are no path below it
  std::string Difference;       // the first unexpected difference, if any
};

// The strings of out must be those of in, except that each one that the mapper maps holds
// its mapped value; everything else (kinds, numbers, order) must be equal.
void CompareTrees(const json::Value& in, const json::Value& out, const TPathMapper& mapper,
                  const std::string& folder, const std::string& where, TTreeComparison& result) {
  // The first difference ends the walk, here and in every later call with the same result. The
  // counters are complete only while Difference is empty.
  if (!result.Difference.empty()) return;
  auto expectString = [&](const std::string& before, const std::string& after,
                          const std::string& at) {
    std::string mapped;
    // A path that maps to itself counts as not mapped, as it does in rewrite_check, so Rewritten
    // holds only strings that must change.
    const bool maps = mapper.TryMap(before, mapped) && mapped != before;
    if (maps) ++result.Rewritten;
    // Looks for the folder anywhere in the string. A command such as "cd /src/deep-manifest && ls"
    // counts here, since as a whole it is no path below the folder.
    if (!maps && before.find(folder) != std::string::npos) ++result.ContainingUnchanged;
    if (after != (maps ? mapped : before) && result.Difference.empty()) {
      result.Difference =
          at + ": \"" + before.substr(0, 80) + "\" became \"" + after.substr(0, 80) + "\"";
    }
  };
  // Comes before the switch, which then reads both values as the kind of the first.
  if (in.GetKind() != out.GetKind()) {
    result.Difference = where + ": kind changed";
    return;
  }
  switch (in.GetKind()) {
    case json::Kind::String:
      expectString(in.Text(), out.Text(), where);
      break;
    case json::Kind::Number:
    case json::Kind::Boolean:
      if (in.Text() != out.Text() || in.BoolValue() != out.BoolValue())
        result.Difference = where + ": value changed";
      break;
    case json::Kind::Array:
      // Equal lengths are needed before the loop reads both arrays by one index.
      if (in.Items().size() != out.Items().size()) {
        result.Difference = where + ": length changed";
        return;
      }
      for (std::size_t i = 0; i < in.Items().size(); ++i) {
        CompareTrees(in.Items()[i], out.Items()[i], mapper, folder,
                     where + "[" + std::to_string(i) + "]", result);
      }
      break;
    case json::Kind::Object:
      if (in.Members().size() != out.Members().size()) {
        result.Difference = where + ": member count changed";
        return;
      }
      for (std::size_t i = 0; i < in.Members().size(); ++i) {
        const std::string at = where + "." + in.Members()[i].first;
        // Keys are held to the same rule as values, so a key that is a mapped path must change
        // too. Members are compared by position, which makes a changed order show up as a
        // difference.
        expectString(in.Members()[i].first, out.Members()[i].first, at + " (key)");
        CompareTrees(in.Members()[i].second, out.Members()[i].second, mapper, folder, at, result);
      }
      break;
    // Nothing to compare beyond the kind, which is already known to be equal.
    case json::Kind::Null:
      break;
  }
}

TEST(Transcripts, RealLinuxProjectGetsItsWindowsFolder) {
  const TPathMapper mapper({TPathRule::Create("/src/deep-manifest", "C:\\src\\deep-manifest")},
                           {.SourceWindows = false});
  const std::string input = testsupport::ReadAll(TranscriptDir() / "real-linux-project.jsonl");
  const std::string output = RewriteJsonPaths(input, mapper);
  // Checks the bytes first: everything outside the mapped tokens must be identical. The comparison
  // of parsed trees below then covers the same output by way of the JSON parser.
  EXPECT_EQ(rewrite_check::Violation(input, output, mapper), "");

  const auto before = Lines(input);
  const auto after = Lines(output);
  ASSERT_EQ(before.size(), after.size());
  TTreeComparison comparison;
  int cwds = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const json::Value in = json::Parse(before[i]);
    const json::Value out = json::Parse(after[i]);
    if (const json::Value* cwd = in.Find("cwd")) {
      // Makes sure of the input before the output is judged: each working folder in this
      // transcript is the source folder itself, with nothing below it.
      ASSERT_EQ(cwd->Text(), "/src/deep-manifest") << "line " << i + 1;
      EXPECT_EQ(out.Find("cwd")->Text(), "C:\\src\\deep-manifest") << "line " << i + 1;
      ++cwds;
    }
    CompareTrees(in, out, mapper, "/src/deep-manifest", "line " + std::to_string(i + 1),
                 comparison);
  }
  EXPECT_EQ(comparison.Difference, "");
  // The number of lines in the transcript that have a "cwd" at the top level. It is tied to that
  // data file and has to change along with it.
  EXPECT_EQ(cwds, 299);
  // CompareTrees has counted those entries as well, so a larger number proves that other strings
  // were rewritten too.
  EXPECT_GT(comparison.Rewritten, cwds);  // file paths in tool calls as well
  // Commands, prose and diffs that mention the folder stay as they were.
  EXPECT_GT(comparison.ContainingUnchanged, 0);
}

TEST(Transcripts, EveryTranscriptKeepsAllButItsMappedPaths) {
  // Three unrelated source folders in one mapper, so that the transcripts can share it whichever
  // of these folders they mention.
  const TPathMapper mapper(
      {TPathRule::Create("/src/deep-manifest", "C:\\src\\deep-manifest"),
       TPathRule::Create("/Users", "C:\\Users"), TPathRule::Create("/project", "D:\\project")},
      {.SourceWindows = false});
  int files = 0;
  int rewritten = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TranscriptDir())) {
    if (entry.path().extension() != ".jsonl") continue;
    ++files;
    // The order of the directory walk is unspecified, so failures are told apart by file name and
    // not by position.
    const std::string name = entry.path().filename().string();
    const std::string input = testsupport::ReadAll(entry.path());
    const std::string output = RewriteJsonPaths(input, mapper);
    EXPECT_EQ(rewrite_check::Violation(input, output, mapper), "") << name;
    const auto before = Lines(input);
    const auto after = Lines(output);
    ASSERT_EQ(before.size(), after.size()) << name;
    TTreeComparison comparison;
    for (std::size_t i = 0; i < before.size(); ++i) {
      // The folder "/" only feeds the ContainingUnchanged counter, which this test does not read.
      CompareTrees(json::Parse(before[i]), json::Parse(after[i]), mapper, "/",
                   name + ":" + std::to_string(i + 1), comparison);
    }
    EXPECT_EQ(comparison.Difference, "") << name;
    rewritten += comparison.Rewritten;
  }
  // Pins the number of transcripts found. Without it, a directory that lost its files would let
  // the loop pass with little or nothing compared.
  EXPECT_EQ(files, 7);
  // Summed over all files, because a single transcript may hold no path below any of the three
  // folders.
  EXPECT_GT(rewritten, 0);
}

}  // namespace
