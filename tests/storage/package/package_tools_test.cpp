// Packages zipped by other tools (host tree only): a package folder packed by Info-ZIP, by 7-Zip
// with Deflate64 and by Python with "\" separators opens and yields every file by its "/" name;
// the folder itself packed (everything below one folder) is no package.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/error.h"
#include "base/zip_cp437.h"
#include "storage/package/package_reader.h"
#include "tests/storage/package_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

namespace fs = std::filesystem;
using ziptest::RunCommand;

const std::map<std::string, std::string>& PackageFiles() {
  static const std::map<std::string, std::string> files = {
      {"manifest.json", packagetest::kManifest},
      {"sessions/local_a.json", R"({"sessionId": "local_a"})"},
      {"projects/k/t-1.jsonl", ziptest::Compressible(300000)},
      {"projects/k/t-1/Übersicht.txt", "Grüße"},
      {"file-history/t-1/a@v1", ziptest::Incompressible(5000)},
  };
  return files;
}

std::string Quote(const fs::path& path) {
  return std::string("'").append(path.string()).append("'");
}

std::map<std::string, std::string> ReadAllEntries(TImportPackage& package) {
  std::map<std::string, std::string> files;
  for (const auto& name : package.EntriesUnder("")) files[name] = package.ReadEntry(name);
  return files;
}

TEST(PackageFromTools, OpensAndReadsEveryFile) {
  REQUIRE_TOOLS("zip", "7z", "python3");
  testsupport::TempDir temp;
  const fs::path folder = temp.Path() / "Paket";
  for (const auto& [name, content] : PackageFiles())
    testsupport::WriteAll(folder / fs::u8path(name), content);
  testsupport::WriteAll(temp.Path() / "backslashes.py", R"PY(
import os, sys, zipfile
root = sys.argv[2]
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for folder, _, names in sorted(os.walk(root)):
        for name in sorted(names):
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, root).replace('/', '\\'))
)PY");
  // Info-ZIP stores the UTF-8 bytes of a name without declaring them: such a name reads in
  // the code page, as every reader that follows the UTF-8 flag shows it.
  std::map<std::string, std::string> undeclared;
  for (const auto& [name, content] : PackageFiles()) undeclared[zip::Cp437ToUtf8(name)] = content;
  const struct {
    const char* name;
    std::string command;  // run inside the package folder, writes ../<name>
    const std::map<std::string, std::string>& expected;
  } rows[] = {
      {"infozip.zip", "zip -q -r -X ../infozip.zip .", undeclared},
      {"7z-deflate64.zip", "7z a -bd -tzip -mm=Deflate64 ../7z-deflate64.zip .", PackageFiles()},
      {"python.zip", "python3 ../backslashes.py ../python.zip .", PackageFiles()},
  };
  for (const auto& row : rows) {
    const auto run = RunCommand("cd " + Quote(folder) + " && " + row.command);
    ASSERT_EQ(run.exitCode, 0) << row.name << run.output;
    const auto package = packagetest::OpenBytes(testsupport::ReadAll(temp.Path() / row.name));
    EXPECT_EQ(package->Manifest().SourceHome, "C:\\Users\\demo") << row.name;
    EXPECT_TRUE(ReadAllEntries(*package) == row.expected) << row.name;
  }
}

TEST(PackageFromTools, PackageFolderZippedAgainIsNoPackage) {
  REQUIRE_TOOLS("zip");
  testsupport::TempDir temp;
  for (const auto& [name, content] : PackageFiles())
    testsupport::WriteAll(temp.Path() / "Paket" / fs::u8path(name), content);
  const auto run = RunCommand("cd " + Quote(temp.Path()) + " && zip -q -r -X again.zip Paket");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(packagetest::OpenError(testsupport::ReadAll(temp.Path() / "again.zip")),
            "Keine Export-Datei von Mappenzug (manifest.json fehlt).");
}

}  // namespace
