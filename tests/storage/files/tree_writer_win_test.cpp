// The import's writer on real folders under Wine: files renamed into place through the open
// folder (also below long paths and over an existing file), nothing left behind by a file
// given up, answers about names from one listing kept up to date, and the messages.
#include <gtest/gtest.h>

#include "base/error.h"
#include "storage/files/fs.h"
#include "storage/files/tree_writer.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"

namespace {

using testsupport::MessageOf;
using wintest::Exists;
using wintest::GetFile;
using wintest::PutFile;
using wintest::SystemText;

TEST(TreeWriter, WritesIntoNewAndExistingFoldersAndReplacesFiles) {
  testsupport::TempDir temp;
  std::string deep = temp.Str() + "\\ziel";
  while (deep.size() <= 300) deep += "\\Ordner-mit-langem-Namen";
  PutFile(temp.Str() + "\\alt\\a.jsonl", "alt");
  TTreeWriter writer;
  const struct {
    std::string target;
    std::string content;
  } rows[] = {
      {deep + "\\neu\\ä ö.jsonl", "neu"},  // folders made on the way, long path
      {deep + "\\neu\\leer.json", ""},
      {temp.Str() + "\\alt\\a.jsonl", std::string(3 << 20, 'x')},  // replaces a file
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.target);
    writer.WriteBytes(row.target, row.content);
    EXPECT_TRUE(GetFile(row.target) == row.content);
    EXPECT_FALSE(Exists(TemporaryName(row.target)));
  }
}

TEST(TreeWriter, FileGivenUpLeavesTheTargetAsItWas) {
  testsupport::TempDir temp;
  const std::string target = temp.Str() + "\\t.jsonl";
  PutFile(target, "alt");
  TTreeWriter writer;
  {
    TTreeWriter::TNewFile file = writer.Create(target);
    file.Write("halb", 4);
    EXPECT_TRUE(Exists(TemporaryName(target)));
  }
  EXPECT_FALSE(Exists(TemporaryName(target)));
  EXPECT_EQ(GetFile(target), "alt");
}

TEST(TreeWriter, AnswersFromOneListingKeptUpToDate) {
  testsupport::TempDir temp;
  const std::string base = temp.Str();
  PutFile(base + "\\Datei.json", "x");
  wintest::MakeFolder(base + "\\Ordner");
  TTreeWriter writer;
  EXPECT_EQ(writer.Attributes(base + "\\Datei.json"), 0u);
  EXPECT_EQ(writer.Attributes(base + "\\DATEI.JSON"), 0u) << "Windows ignores the case";
  EXPECT_EQ(writer.Attributes(base + "\\Ordner"), kFolderAttribute);
  EXPECT_EQ(writer.Attributes(base + "\\fehlt"), kInvalidAttributes);

  writer.WriteBytes(base + "\\fehlt", "jetzt da");
  EXPECT_EQ(writer.Attributes(base + "\\fehlt"), 0u);
  writer.RemoveFile(base + "\\Datei.json");
  EXPECT_FALSE(Exists(base + "\\Datei.json"));
  EXPECT_EQ(writer.Attributes(base + "\\Datei.json"), kInvalidAttributes);

  // A folder that the writer made holds nothing, and what goes into it counts.
  writer.EnsureFolder(base + "\\neu\\tiefer");
  EXPECT_EQ(writer.Attributes(base + "\\neu\\tiefer"), kFolderAttribute);
  EXPECT_EQ(writer.Attributes(base + "\\neu\\tiefer\\x.json"), kInvalidAttributes);
  writer.WriteBytes(base + "\\neu\\tiefer\\x.json", "{}");
  EXPECT_EQ(writer.Attributes(base + "\\neu\\tiefer\\x.json"), 0u);
}

// The run replaces and removes originals only after their backup copies are complete, so a
// read-only one goes like any other; the new file is a plain one.
TEST(TreeWriter, ReplacesAndRemovesReadOnlyFiles) {
  testsupport::TempDir temp;
  const std::string base = temp.Str();
  const wintest::TTreeCleanup cleanup(base + "\\projekt");
  const std::string transcript = base + "\\projekt\\t.jsonl";
  const std::string marker = base + "\\projekt\\t.desktop-released.json";
  const std::string companion = base + "\\projekt\\t";
  for (const std::string& file : {transcript, marker, companion + "\\tool-results\\r.txt"}) {
    PutFile(file, "alt");
    wintest::SetReadOnly(file);
  }
  TTreeWriter writer;
  writer.WriteBytes(transcript, "neu");
  EXPECT_EQ(GetFile(transcript), "neu");
  EXPECT_FALSE(wintest::IsReadOnly(transcript));
  EXPECT_FALSE(Exists(TemporaryName(transcript)));
  writer.RemoveFile(marker);
  EXPECT_FALSE(Exists(marker));
  writer.DeleteTree(companion);
  EXPECT_FALSE(Exists(companion));
}

TEST(TreeWriter, MessagesNameTheTargetAndEndInTheSystemsText) {
  testsupport::TempDir temp;
  const std::string base = temp.Str();
  PutFile(base + "\\datei", "x");
  wintest::MakeFolder(base + "\\blockiert.json.mz-tmp");
  wintest::MakeFolder(base + "\\ordner.json");
  TTreeWriter writer;
  const struct {
    const char* name;
    std::string target;
    std::string expected;
    bool temporaryOurs = true;  // else the test made the temporary name
  } rows[] = {
      {"folder below a file", base + "\\datei\\x.json",
       "Ordner " + base + "\\datei kann nicht angelegt werden: " + SystemText(ERROR_DIRECTORY)},
      {"temporary name taken by a folder", base + "\\blockiert.json",
       "Datei " + base +
           "\\blockiert.json kann nicht angelegt werden: " + SystemText(ERROR_ACCESS_DENIED),
       false},
      {"target is a folder", base + "\\ordner.json",
       base + "\\ordner.json kann nicht geschrieben werden: " + SystemText(ERROR_ACCESS_DENIED)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MessageOf([&] { writer.WriteBytes(row.target, "neu"); }), row.expected);
    if (row.temporaryOurs) {
      EXPECT_FALSE(Exists(TemporaryName(row.target)));
    }
  }
}

}  // namespace
