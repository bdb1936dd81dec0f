/*
 * Writes session trees to disk, points the program at one of them through environment variables,
 * and opens the main window on it. SetUp has to come before Open, because the variables must name
 * a tree first. Tests can switch to a second tree with UseTree, while root keeps naming the first
 * one.
 */
#include "tests/ui/form_fixture_win.h"

#include <shlobj.h>

#include <cstring>
#include <random>
#include <string>

#include "base/zip_read.h"
#include "storage/files/file_stream.h"
#include "tests/ui/window_driver_win.h"
#include "ui/export_tab_win.h"

namespace windowtest {

// The names follow the header, each ended by a null and the list by one more: "a" and "b" become
// a\0b\0\0, five wide characters.
HGLOBAL DropOf(const std::vector<std::string>& files) {
  std::wstring names;
  for (const auto& f : files) names += ToWide(f) + L'\0';
  names += L'\0';
  const std::size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  // A byte offset from the start of the block, so the names must begin right behind the header.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return memory;
}

void TFormFixture::SetUp() {
  root = temp.Str() + "\\Fenster";
  UseTree(root);
  // Newest first: Webshop, Bericht März, Bericht April (archived), Notizen.
  Session("local_web", "Webshop überarbeiten", "C:\\\\Code\\\\webshop", 1730000000000, false);
  Session("local_maerz", "Bericht März", "C:\\\\Berichte", 1720000000000, false);
  Session("local_april", "Bericht April", "C:\\\\Berichte", 1710000000000, true);
  Session("local_notiz", "Notizen", "C:\\\\Notizen", 1700000000000, false);
}

// Changes the environment but not root, so Session still writes to the first tree afterwards. Only
// home\Downloads is created here.
void TFormFixture::UseTree(const std::string& treeRoot) {
  env.Set("MAPPENZUG_APPDIR", (treeRoot + "\\app").c_str());
  env.Set("MAPPENZUG_CONFIGDIR", (treeRoot + "\\home\\.claude").c_str());
  env.Set("MAPPENZUG_HOME", (treeRoot + "\\home").c_str());
  env.Set("USERPROFILE", (treeRoot + "\\home").c_str());
  wintest::MakeFolder(treeRoot + "\\home\\Downloads");
}

// The texts are pasted into the JSON as they are, so cwdJson must arrive with its backslashes
// already doubled.
void TFormFixture::Session(const std::string& id, const std::string& title,
                           const std::string& cwdJson, std::int64_t lastActivity, bool archived) {
  wintest::PutFile(root + "\\app\\claude-code-sessions\\acc\\org\\" + id + ".json",
                   "{\"sessionId\":\"" + id + "\",\"title\":\"" + title + "\",\"cwd\":\"" +
                       cwdJson + "\",\"lastActivityAt\":" + std::to_string(lastActivity) +
                       ",\"isArchived\":" + (archived ? "true" : "false") +
                       ",\"cliSessionId\":\"t-" + id + "\"}");
  // The file name must match the cliSessionId written above, "t-" plus the id.
  wintest::PutFile(root + "\\home\\.claude\\projects\\k\\t-" + id + ".jsonl",
                   "{\"cwd\":\"" + cwdJson + "\"}\n");
}

void TFormFixture::MakeWebshopTranscriptLong() {
  // A fixed seed gives the same text on each run.
  std::mt19937 random(7);
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string block;
  // Lines of 209 bytes, 5018 of them, just pass 1 MiB. That is far more than deflate's 32 KiB
  // window, so the 192 copies below, about 192 MiB, do not compress as repeats.
  while (block.size() < (1u << 20)) {
    block += "{\"t\":\"";
    for (int i = 0; i < 200; ++i) block += kAlphabet[random() % 62];
    block += "\"}\n";
  }
  std::string text = "{\"cwd\":\"C:\\\\Code\\\\webshop\"}\n";
  for (int i = 0; i < 192; ++i) text += block;
  wintest::PutFile(root + "\\home\\.claude\\projects\\k\\t-local_web.jsonl", text);
}

std::unique_ptr<TMainForm> TFormFixture::Open() {
  // Both callbacks capture the fixture, so the form must not outlive it.
  auto form = std::make_unique<TMainForm>(
      TFormSeams{.ShowInExplorer = [this](const std::string& file) { shown.push_back(file); },
                 .OpenFile = [this](const std::string& file) { opened.push_back(file); }});
  ::ShowWindow(form->Handle(), SW_SHOW);
  Pump();
  return form;
}

std::vector<std::string> TFormFixture::Titles(const TMainForm& form) const {
  std::vector<std::string> titles;
  for (const auto& row : ListRows(form.Control(kIdExportList))) titles.push_back(row[0]);
  return titles;
}

std::map<std::string, std::string> TFormFixture::Entries(const std::string& file) {
  TFileInputStream in(file);
  zip::TZipReader reader(in);
  std::map<std::string, std::string> entries;
  for (std::size_t i = 0; i < reader.Entries().size(); ++i) {
    std::string content = reader.ReadEntry(i);
    if (reader.Entries()[i].Name == "manifest.json") {
      const std::size_t at = content.find("\"createdAt\"");
      // Cuts from the key up to the line break, which stays, so packages written at different
      // times compare equal.
      content.erase(at, content.find('\n', at) - at);
    }
    entries[reader.Entries()[i].Name] = content;
  }
  return entries;
}

}  // namespace windowtest
