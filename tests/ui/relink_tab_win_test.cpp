// The relink tab in-process under Wine, driven by real key presses: the sessions of a moved
// folder relinked through the window and through the command line into the same tree, the
// refusals in the status line, the missing working folders offered, and the focus.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "base/text.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "storage/local/locations.h"
#include "storage/local/run_lock.h"
#include "tests/app/cli_run_win.h"
#include "tests/storage/import_tree.h"
#include "tests/storage/win_util.h"
#include "tests/ui/form_fixture_win.h"
#include "tests/ui/window_driver_win.h"
#include "ui/export_tab_win.h"
#include "ui/relink_tab_win.h"
#include "ui/uHaupt.h"
#include "view/window_texts.h"

namespace {

using windowtest::BringToFront;
using windowtest::Focus;
using windowtest::ListRows;
using windowtest::PressKeys;
using windowtest::PumpUntil;
using windowtest::TDialogAnswer;
using windowtest::Text;
using windowtest::TypeKeys;
using windowtest::TypeOnKeyboard;
using wintest::PutFile;

using TRows = std::vector<std::vector<std::string>>;

class RelinkTabTest : public windowtest::TFormFixture {
protected:
  // The window in front with the relink tab shown, as a user gets there: Ctrl+Tab twice.
  std::unique_ptr<TMainForm> StartOnRelinkTab() {
    auto form = Open();
    BringToFront(form->Handle());
    PressKeys({VK_CONTROL, VK_TAB});
    PressKeys({VK_CONTROL, VK_TAB});
    EXPECT_EQ(ShownTab(*form), 2);
    return form;
  }
  static int ShownTab(const TMainForm& form) {
    return static_cast<int>(::SendMessageW(form.Control(kIdTabs), TCM_GETCURSEL, 0, 0));
  }
  // The edit inside the old-folder box, which has the focus when the box has it.
  static HWND FromEdit(const TMainForm& form) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ::GetComboBoxInfo(form.Control(kIdRelinkFrom), &info);
    return info.hwndItem;
  }
  static std::vector<std::string> Offered(const TMainForm& form) {
    const HWND box = form.Control(kIdRelinkFrom);
    std::vector<std::string> entries;
    const auto count = ::SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring entry(static_cast<std::size_t>(::SendMessageW(box, CB_GETLBTEXTLEN, i, 0)) + 1,
                         L'\0');
      ::SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
      entries.push_back(FromWide(entry.c_str()));
    }
    return entries;
  }
  static bool Enabled(HWND window) { return ::IsWindowEnabled(window) != FALSE; }
  static std::string Status(const TMainForm& form) { return Text(form.Control(kIdRelinkStatus)); }
  static std::string Missing(const std::string& folder) {
    return "⚠ " + folder + "  (Ordner fehlt)";
  }
  // A JSON string's content for a path.
  static std::string Json(const std::string& path) { return importtest::Escaped(path); }
};

// A copy of every file below from in to.
void CopyTree(const std::string& from, const std::string& to) {
  for (const auto& [path, bytes] : importtest::ReadTree(from)) PutFile(to + "\\" + path, bytes);
}

// The window relinks a tree as `mappenzug-cli relink` does: the same tree relinked once by each,
// from the same start, gives the same files, the backup folder's time stamp aside. With
// MZ_DEMO_TREE (window_demo_relink.sh) the tree is a copy of the demo tree.
TEST_F(RelinkTabTest, RelinksTheSameFilesAsTheCommandLine) {
  const char* demo = std::getenv("MZ_DEMO_TREE");
  const std::string source = demo ? std::string(demo) : root;
  const std::string target = temp.Str() + "\\Ziel";
  const std::string from = demo ? "C:\\Users\\demo\\Dokumente" : "C:\\Berichte";
  const std::string to = temp.Str() + "\\Neu\\Monatsberichte";
  if (!demo) {
    PutFile(root + "\\home\\.claude\\projects\\C--Berichte\\memory\\MEMORY.md", "Berichte\n");
  }
  const auto prepare = [&] {
    wintest::RemoveTree(target);
    CopyTree(source, target);
    if (demo) {
      env.Set("MAPPENZUG_APPDIR", (target + "\\appdata\\Claude").c_str());
      env.Set("MAPPENZUG_CONFIGDIR", (target + "\\home\\.claude").c_str());
      env.Set("MAPPENZUG_HOME", (target + "\\home").c_str());
      env.Set("USERPROFILE", (target + "\\home").c_str());
    } else {
      UseTree(target);
    }
  };
  const auto read = [&] { return importtest::WithRunsNumbered(importtest::ReadTree(target)); };

  prepare();
  const auto dryRun = clitest::RunCli({"relink", "--from", from, "--to", to, "--dry-run"});
  ASSERT_EQ(dryRun.exitCode, 0u) << dryRun.err;
  {
    const auto form = StartOnRelinkTab();
    ASSERT_EQ(::GetParent(Focus()), form->Control(kIdRelinkFrom));
    TypeOnKeyboard(from);
    PressKeys({VK_MENU, 'N'});
    ASSERT_EQ(Focus(), form->Control(kIdRelinkTo));
    TypeOnKeyboard(to);
    // What the window plans is what the command line's dry run shows.
    const TRows rows = ListRows(form->Control(kIdRelinkList));
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
      ASSERT_EQ(row.size(), 3u);
      EXPECT_NE(dryRun.out.find(row[1]), std::string::npos) << row[1];
      EXPECT_NE(dryRun.out.find(row[2]), std::string::npos) << row[2];
      EXPECT_EQ(row[2].find("⚠ " + to), 0u) << "the new folder does not exist: " << row[2];
    }
    const std::string count = Status(*form);
    EXPECT_NE(dryRun.out.find("\r\n" + count + " Es wurde nichts geschrieben.\r\n"),
              std::string::npos)
        << count << "\n"
        << dryRun.out;
    ASSERT_TRUE(Enabled(form->Control(kIdRelinkButton)));

    // Enter in the field presses "Umhängen", the tab's default button.
    const auto result = TDialogAnswer::Press("Informationen", "OK");
    PressKeys({VK_RETURN});
    ASSERT_TRUE(result->Answered());
    ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
    const std::string moved = std::to_string(rows.size()) + " Sitzung";
    EXPECT_EQ(result->Texts().find("Informationen\n" + moved), 0u) << result->Texts();
    EXPECT_NE(result->Texts().find(" umgehängt: " + from + " → " + to + "\r\n"), std::string::npos)
        << result->Texts();
    EXPECT_NE(result->Texts().find("Sicherung der ersetzten Dateien: " + target), std::string::npos)
        << result->Texts();

    // Afterwards the tab plans anew: nothing is left below the old folder, the fields keep
    // their texts and the focus stays where the user typed. The status line says what was
    // done (regression: "Keine Sitzung arbeitet in … oder darunter.", as if nothing had been).
    EXPECT_EQ(Status(*form), text::Sessions(rows.size()) + " umgehängt: " + from + " → " + to);
    EXPECT_FALSE(Enabled(form->Control(kIdRelinkButton)));
    EXPECT_TRUE(ListRows(form->Control(kIdRelinkList)).empty());
    EXPECT_EQ(Text(form->Control(kIdRelinkFrom)), from);
    EXPECT_TRUE(PumpUntil([&] { return Focus() == form->Control(kIdRelinkTo); }));
    if (!demo) {
      // The export tab's list was read again: its project column names the new folder.
      std::vector<std::string> projects;
      for (const auto& row : ListRows(form->Control(kIdExportList))) projects.push_back(row[1]);
      EXPECT_EQ(projects, (std::vector<std::string>{"webshop", "Monatsberichte", "Notizen"}));
    }
  }
  const importtest::TTree byWindow = read();

  prepare();
  const auto cli = clitest::RunCli({"relink", "--from", from, "--to", to});
  ASSERT_EQ(cli.exitCode, 0u) << cli.err;
  const importtest::TTree byCommandLine = read();
  EXPECT_EQ(byWindow, byCommandLine);
  EXPECT_GT(byWindow.size(), 6u);
  // The run did something: a backup folder, and metadata that name the new folder.
  bool backedUp = false;
  for (const auto& [path, bytes] : byWindow)
    backedUp = backedUp || path.find("mappenzug-LAUF") != std::string::npos;
  EXPECT_TRUE(backedUp);
}

// Each refusal of the plan shows at once in the status line, and "Umhängen" stays disabled; an
// empty field refuses nothing and allows nothing.
TEST_F(RelinkTabTest, RefusalsShowInTheStatusLineAndKeepUmhaengenDisabled) {
  struct Row {
    const char* name;
    std::string from, to, status;
    std::size_t rows;  // 0: "Umhängen" disabled
  };
  const std::string elsewhere = temp.Str() + "\\Neu";
  const Row rows[] = {
      {"a plan", "C:\\Berichte", elsewhere, "2 Sitzungen würden umgehängt.", 2},
      {"one session", "C:\\Notizen", elsewhere, "1 Sitzung würde umgehängt.", 1},
      {"new inside old", "C:\\Berichte", "C:\\Berichte\\neu",
       "Der neue Ordner C:\\Berichte\\neu liegt im alten Ordner C:\\Berichte.", 0},
      {"old equals new in another spelling", "C:\\Berichte", "c:\\BERICHTE\\",
       "Alter und neuer Ordner sind derselbe Ordner: C:\\Berichte und c:\\BERICHTE.", 0},
      {"nothing below old (C:\\Bericht is no parent of C:\\Berichte)", "C:\\Bericht", elsewhere,
       "Keine Sitzung arbeitet in C:\\Bericht oder darunter.", 0},
      {"new folder empty", "C:\\Berichte", "", "", 0},
      {"old folder empty", "", elsewhere, "", 0},
      {"blanks only", "  ", " ", "", 0},
  };
  const auto form = StartOnRelinkTab();
  const auto type = [&](const std::string& from, const std::string& to) {
    // Every keystroke plans anew; what stands in the fields at the end counts.
    ::SetWindowTextW(FromEdit(*form), L"");
    ::SetWindowTextW(form->Control(kIdRelinkTo), L"");
    TypeKeys(FromEdit(*form), from);
    TypeKeys(form->Control(kIdRelinkTo), to);
  };
  for (const auto& row : rows) {
    type(row.from, row.to);
    EXPECT_EQ(Status(*form), row.status) << row.name;
    EXPECT_EQ(Enabled(form->Control(kIdRelinkButton)), row.rows > 0) << row.name;
    EXPECT_EQ(ListRows(form->Control(kIdRelinkList)).size(), row.rows) << row.name;
  }

  // One session in two account folders refuses the plan too, and Enter does nothing then.
  PutFile(root + "\\app\\claude-code-sessions\\acc2\\org2\\local_maerz.json",
          wintest::GetFile(root + "\\app\\claude-code-sessions\\acc\\org\\local_maerz.json"));
  PressKeys({VK_CONTROL, VK_TAB});
  PressKeys({VK_CONTROL, VK_SHIFT, VK_TAB});
  ASSERT_EQ(ShownTab(*form), 2);
  type("C:\\Berichte", elsewhere);
  EXPECT_EQ(Status(*form).find("Die Sitzung local_maerz liegt in mehreren Konto-Ordnern"), 0u)
      << Status(*form);
  EXPECT_FALSE(Enabled(form->Control(kIdRelinkButton)));
  const auto anyDialog = TDialogAnswer::Press("", "OK");
  PressKeys({VK_RETURN});
  EXPECT_FALSE(anyDialog->Answered(1000)) << anyDialog->Texts();
  EXPECT_FALSE(form->Busy());
}

// While another run holds the lock of the Claude folders, "Umhängen" is refused at once,
// shown like every failure, and nothing is changed.
TEST_F(RelinkTabTest, RelinkingWhileAnotherRunHoldsTheLockIsRefusedAndChangesNothing) {
  const auto form = StartOnRelinkTab();
  TypeKeys(FromEdit(*form), "C:\\Berichte");
  TypeKeys(form->Control(kIdRelinkTo), temp.Str() + "\\Neu");
  ASSERT_TRUE(Enabled(form->Control(kIdRelinkButton))) << Status(*form);
  const importtest::TTree before = importtest::ReadTree(root);
  const TLocations loc = TLocations::Current();
  {
    const TRunLock held(loc);
    const auto error = TDialogAnswer::Press("Fehler", "OK");
    PressKeys({VK_RETURN});
    ASSERT_TRUE(error->Answered());
    ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
    EXPECT_EQ(error->Texts().find("Fehler\n" + std::string(kRelinkFailedPrefix) +
                                  text::Format(kRunInProgressText, {loc.ConfigDir})),
              0u)
        << error->Texts();
  }
  EXPECT_EQ(importtest::ReadTree(root), before);
}

// The drop-down offers the working folders that no longer exist, the most recently active
// first, each once however it is spelt; choosing one by keys plans with it.
TEST_F(RelinkTabTest, TheDropDownOffersTheMissingWorkingFoldersNewestFirst) {
  const std::string projects = temp.Str() + "\\Projekte";
  wintest::MakeFolder(projects + "\\Da");
  Session("local_aepfel", "Äpfel zählen", Json(projects + "\\Äpfel"), 1760000000000, false);
  Session("local_da", "Noch da", Json(projects + "\\Da"), 1750000000000, false);
  // The same folder as the newest one, as Windows compares names.
  Session("local_aepfel2", "Äpfel wiegen", Json(projects + "\\ÄPFEL\\"), 1745000000000, true);
  Session("local_mac", "Vom Mac", "/Users/demo/Code", 1740000000000, false);
  const auto form = StartOnRelinkTab();
  EXPECT_EQ(Offered(*form), (std::vector<std::string>{projects + "\\Äpfel", "C:\\Code\\webshop",
                                                      "C:\\Berichte", "C:\\Notizen"}));
  EXPECT_EQ(Status(*form), "");
  EXPECT_FALSE(Enabled(form->Control(kIdRelinkButton)));

  // Down in the box takes the first entry, and the next the one after it.
  ASSERT_EQ(::GetParent(Focus()), form->Control(kIdRelinkFrom));
  PressKeys({VK_DOWN});
  EXPECT_EQ(Text(form->Control(kIdRelinkFrom)), projects + "\\Äpfel");
  PressKeys({VK_MENU, 'N'});
  TypeOnKeyboard(projects + "\\Birnen");
  EXPECT_EQ(Status(*form), "2 Sitzungen würden umgehängt.");
  EXPECT_EQ(ListRows(form->Control(kIdRelinkList)),
            (TRows{{"Äpfel zählen", projects + "\\Äpfel", Missing(projects + "\\Birnen")},
                   {"Äpfel wiegen", projects + "\\ÄPFEL\\", Missing(projects + "\\Birnen\\")}}));
  PressKeys({VK_MENU, 'A'});
  PressKeys({VK_DOWN});
  EXPECT_EQ(Text(form->Control(kIdRelinkFrom)), "C:\\Code\\webshop");
  EXPECT_EQ(ListRows(form->Control(kIdRelinkList)),
            (TRows{{"Webshop überarbeiten", "C:\\Code\\webshop", Missing(projects + "\\Birnen")}}));

  // A new folder that exists carries no mark.
  ::SetWindowTextW(form->Control(kIdRelinkTo), L"");
  TypeKeys(form->Control(kIdRelinkTo), projects + "\\Da\\webshop");
  wintest::MakeFolder(projects + "\\Da\\webshop");
  TypeKeys(form->Control(kIdRelinkTo), "\\");
  EXPECT_EQ(ListRows(form->Control(kIdRelinkList)),
            (TRows{{"Webshop überarbeiten", "C:\\Code\\webshop", projects + "\\Da\\webshop"}}));
}

// A Mac package's sessions name their folders decomposed ("u" and U+0308), this computer's
// composed, and a folder copied from a Mac keeps the decomposed names on disk: a folder is one
// entry in either spelling, and one that exists in the other spelling is not offered.
TEST_F(RelinkTabTest, TheDropDownTakesComposedAndDecomposedNamesAsOneFolder) {
  const std::string projects = temp.Str() + "\\Projekte";
  const std::string bueroNfd = projects + "\\Bu\xCC\x88ro";
  const std::string bueroNfc = projects + "\\B\xC3\xBCro";
  wintest::MakeFolder(projects +
                      "\\Kopie\\U\xCC\x88"
                      "bung");
  wintest::MakeFolder(projects +
                      "\\Gr\xC3\xBC"
                      "n");
  Session("local_mac", "Vom Mac", Json(bueroNfd), 1760000000000, false);
  Session("local_hier", "Von hier", Json(bueroNfc), 1755000000000, false);
  Session("local_kopie", "Kopie vom Mac",
          Json(projects + "\\Kopie\\\xC3\x9C"
                          "bung"),
          1750000000000, false);
  Session("local_gruen", "Grün vom Mac",
          Json(projects + "\\Gru\xCC\x88"
                          "n"),
          1745000000000, false);
  const auto form = StartOnRelinkTab();
  EXPECT_EQ(Offered(*form), (std::vector<std::string>{bueroNfd, "C:\\Code\\webshop", "C:\\Berichte",
                                                      "C:\\Notizen"}));

  // The entry takes the sessions of both spellings.
  PressKeys({VK_DOWN});
  EXPECT_EQ(Text(form->Control(kIdRelinkFrom)), bueroNfd);
  PressKeys({VK_MENU, 'N'});
  TypeOnKeyboard(projects + "\\Neu");
  EXPECT_EQ(Status(*form), "2 Sitzungen würden umgehängt.");
}

// Showing the tab puts the focus in the old-folder box; the labels' keys move between the
// fields, and Ctrl+Tab goes round all three tabs.
TEST_F(RelinkTabTest, ShowingTheTabFocusesTheOldFolderBox) {
  const auto form = StartOnRelinkTab();
  EXPECT_EQ(Focus(), FromEdit(*form));
  EXPECT_EQ(::GetParent(Focus()), form->Control(kIdRelinkFrom));
  TypeOnKeyboard("C:\\Berichte");
  EXPECT_EQ(Text(form->Control(kIdRelinkFrom)), "C:\\Berichte");
  EXPECT_EQ(Text(form->Control(kIdSearch)), "");

  PressKeys({VK_MENU, 'N'});
  EXPECT_EQ(Focus(), form->Control(kIdRelinkTo));
  PressKeys({VK_MENU, 'A'});
  EXPECT_EQ(Focus(), FromEdit(*form));
  PressKeys({VK_TAB});
  EXPECT_EQ(Focus(), form->Control(kIdRelinkFromBrowse));
  PressKeys({VK_TAB});
  EXPECT_EQ(Focus(), form->Control(kIdRelinkTo));

  PressKeys({VK_CONTROL, VK_TAB});
  EXPECT_EQ(ShownTab(*form), 0);
  EXPECT_EQ(Focus(), form->Control(kIdSearch));
  PressKeys({VK_CONTROL, VK_SHIFT, VK_TAB});
  EXPECT_EQ(ShownTab(*form), 2);
  // The page gets back the control it had last.
  EXPECT_EQ(Focus(), form->Control(kIdRelinkTo));
}

}  // namespace
