// The import tab in-process under Wine: a package exported from one fixture tree by the command
// line, opened and imported by the window into a second tree, with what the user sees read back
// from the real controls and the real dialogs answered.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "base/text.h"
#include "paths/path_mapper.h"
#include "storage/local/locations.h"
#include "storage/local/project_folder.h"
#include "storage/local/run_lock.h"
#include "storage/package/package_reader.h"
#include "tests/app/cli_run_win.h"
#include "tests/storage/child_process_win.h"
#include "tests/storage/import_tree.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"
#include "tests/ui/form_fixture_win.h"
#include "tests/ui/window_driver_win.h"
#include "ui/import_tab_win.h"
#include "view/window_texts.h"

namespace {

using windowtest::Click;
using windowtest::DropOf;
using windowtest::ListChecks;
using windowtest::ListRows;
using windowtest::PressKey;
using windowtest::Pump;
using windowtest::PumpUntil;
using windowtest::TDialogAnswer;
using windowtest::Text;
using windowtest::TypeKeys;
using wintest::PutFile;

using TRows = std::vector<std::vector<std::string>>;

const std::string kClosing =
    "Claude jetzt (neu) öffnen, die Sitzungen erscheinen in der Seitenleiste.";

class ImportTabTest : public windowtest::TFormFixture {
protected:
  // The base class comes first because it makes the tree below root that the session and the
  // memory file are added to. The export has to run before UseTree, or the command line would look
  // for the sessions in the second tree.
  void SetUp() override {
    TFormFixture::SetUp();
    sourceHome = root + "\\home";
    // This is the one session whose folder lies below the source home, so it alone shows whether
    // the home rule works. The path is passed as JSON text, hence the doubled backslashes.
    Session("local_proj", "Projekt im Home", JsonText(sourceHome + "\\Projekt"), 1740000000000,
            false);
    PutFile(sourceHome + "\\.claude\\projects\\k\\memory\\notiz.md", "Merken\n");
    package = root + "\\Paket.zip";
    // With --archived, Bericht April comes along too, which makes five sessions in the package.
    const auto run = clitest::RunCli({"export", "-o", package, "--all", "--archived"});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    // Exists but is no ZIP file; the failed open is tested with it.
    PutFile(root + "\\notiz.txt", "kein Paket");
    // From here on the program sees the second computer.
    target = temp.Str() + "\\Ziel";
    UseTree(target);
    home = target + "\\home";
  }

  // Doubles each backslash for use inside a JSON string: C:\a becomes C:\\a. The step of 2 passes
  // over both the inserted and the original one; a smaller step would find the same backslash
  // again without end.
  static std::string JsonText(std::string path) {
    for (std::size_t at = 0; (at = path.find('\\', at)) != std::string::npos; at += 2)
      path.insert(at, 1, '\\');
    return path;
  }

  // The account is given as two folder levels, such as acc\org.
  std::string OrgDir(const std::string& account) const {
    return target + "\\app\\claude-code-sessions\\" + account;
  }
  // Makes the account folder without sessions. Without at least one such folder the window has no
  // import target.
  void Account(const std::string& account) const { wintest::MakeFolder(OrgDir(account)); }
  // The session as if imported before: its metadata file in the account folder.
  void Present(const std::string& account, const std::string& id) const {
    // The content comes from acc\org of the first tree, whichever account it is put into.
    PutFile(OrgDir(account) + "\\" + id + ".json",
            wintest::GetFile(root + "\\app\\claude-code-sessions\\acc\\org\\" + id + ".json"));
  }

  // The message is sent, so the window has handled the drop on return; the pump then runs what it
  // posted to itself. The receiver frees the block, so nothing is released here.
  static void Drop(const TMainForm& form, const std::string& file) {
    ::SendMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({file})), 0);
    Pump();
  }
  // TCM_SETCURFOCUS makes the tab control notify its parent of the change as a click would.
  // TCM_SETCURSEL would move the tab without that notice, and the page would stay hidden.
  static void ShowImportTab(const TMainForm& form) {
    ::SendMessageW(form.Control(kIdTabs), TCM_SETCURFOCUS, 1, 0);
    Pump();
  }
  // Account folders belonging to the test's start have to exist before this call, since the window
  // chooses its target from what it finds.
  std::unique_ptr<TMainForm> OpenWithPackage() {
    auto form = Open();
    Drop(*form, package);
    ShowImportTab(*form);
    return form;
  }

  static bool Shown(HWND window) { return ::IsWindowVisible(window) != FALSE; }
  static std::vector<std::string> Column(const TMainForm& form, std::size_t column) {
    std::vector<std::string> texts;
    for (const auto& row : ListRows(form.Control(kIdImportList))) texts.push_back(row[column]);
    return texts;
  }
  static int CurrentRule(const TMainForm& form) {
    return static_cast<int>(::SendMessageW(form.Control(kIdRules), LVM_GETNEXTITEM,
                                           static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  // What a screen reader names the cell editor by: the label just before it.
  static std::string EditorName(const TMainForm& form) {
    return Text(::GetWindow(form.Control(kIdRuleEditor), GW_HWNDPREV));
  }
  static void ClickRuleCell(const TMainForm& form, int row, int column) {
    const HWND list = form.Control(kIdRules);
    RECT cell{};
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    ::SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&cell));
    const int x = column == 0 ? cell.left + 20 : (cell.left + cell.right) / 2;
    const int y = (cell.top + cell.bottom) / 2;
    ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump();
  }
  // Presses "Importieren" and answers the dialog that ends the job; its texts.
  static std::string Import(const TMainForm& form, const std::string& caption = "Informationen") {
    const auto answer = TDialogAnswer::Press(caption, "OK");
    Click(form.Control(kIdImportButton));
    EXPECT_TRUE(answer->Answered()) << caption;
    EXPECT_TRUE(PumpUntil([&] { return !form.Busy(); }));
    return answer->Texts();
  }
  std::string Folder(const std::string& path) const { return "⚠ " + path + "  (Ordner fehlt)"; }

  // Home of the first computer, the left side of the proposed rule.
  std::string sourceHome;
  // Path of the exported package; the comparison with the command line can replace it.
  std::string package;
  // Root of the second tree, the one imported into.
  std::string target;
  // Home in the second tree, the right side of the proposed rule.
  std::string home;
};

const std::vector<std::string> kTitles = {"Projekt im Home", "Webshop überarbeiten", "Bericht März",
                                          "Bericht April", "Notizen"};

TEST_F(ImportTabTest, OpenedByDialogWithTheProposedRuleTicksStatusesAndOptions) {
  Account("acc\\org");
  Present("acc\\org", "local_maerz");
  const auto form = Open();
  ShowImportTab(*form);
  EXPECT_FALSE(Shown(form->Control(kIdImportPanel)));
  EXPECT_TRUE(Shown(form->Control(kIdDropHint)));
  {
    const auto open = TDialogAnswer::SaveAs(package);
    Click(form->Control(kIdOpenPackage));
    ASSERT_TRUE(open->Answered());
  }
  ASSERT_EQ(form->PackageFile(), package);
  // The creation time in local time, as the lists show times.
  const std::string info = Text(form->Control(kIdImpInfo));
  const std::string prefix = "Paket.zip: 5 Sitzungen von Windows (" + sourceHome + "), erstellt ";
  EXPECT_TRUE(info.starts_with(prefix)) << info;
  EXPECT_TRUE(std::regex_match(info.substr(std::min(prefix.size(), info.size())),
                               std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)")))
      << info;
  EXPECT_TRUE(Shown(form->Control(kIdImportPanel)));
  EXPECT_FALSE(Shown(form->Control(kIdDropHint)));
  EXPECT_EQ(ListRows(form->Control(kIdRules)), (TRows{{sourceHome, home}}));
  EXPECT_EQ(EditorName(*form), "Pfad auf dem Quellrechner, Regel 1");
  RECT row{};
  row.left = LVIR_BOUNDS;
  ::SendMessageW(form->Control(kIdRules), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  EXPECT_EQ(row.bottom - row.top, 22) << "the grid's row height";
  // One account: it is the target, and there is nothing to choose.
  EXPECT_FALSE(Shown(form->Control(kIdAccountBox)));
  EXPECT_EQ(Text(form->Control(kIdImpStatus)), "");

  EXPECT_EQ(ListRows(form->Control(kIdImportList)),
            (TRows{{kTitles[0], Folder(home + "\\Projekt"), "neu"},
                   {kTitles[1], Folder("C:\\Code\\webshop"), "neu"},
                   {kTitles[2], Folder("C:\\Berichte"), "vorhanden, wird übersprungen"},
                   {kTitles[3], Folder("C:\\Berichte"), "neu"},
                   {kTitles[4], Folder("C:\\Notizen"), "neu"}}));
  const std::vector<bool> firstTicks = {true, true, false, true, true};
  EXPECT_EQ(ListChecks(form->Control(kIdImportList)), firstTicks);

  // The overwrite switch changes the statuses at once, and no tick; a present session not
  // ticked is not imported either way (regression: it said "wird überschrieben").
  const std::vector<std::string> skipping = Column(*form, 2);
  Click(form->Control(kIdOverwrite));
  EXPECT_EQ(Column(*form, 2)[2], "vorhanden, wird nicht importiert");
  EXPECT_EQ(ListChecks(form->Control(kIdImportList)), firstTicks);
  windowtest::TickRowByKey(form->Control(kIdImportList), 2);
  EXPECT_EQ(Column(*form, 2)[2], "wird überschrieben");
  windowtest::TickRowByKey(form->Control(kIdImportList), 2);
  EXPECT_EQ(ListChecks(form->Control(kIdImportList)), firstTicks);
  Click(form->Control(kIdOverwrite));
  EXPECT_EQ(Column(*form, 2), skipping);

  Click(form->Control(kIdImpTickNone));
  EXPECT_EQ(ListChecks(form->Control(kIdImportList)), std::vector<bool>(5, false));
  windowtest::TickRowByKey(form->Control(kIdImportList), 1);
  EXPECT_EQ(ListChecks(form->Control(kIdImportList)),
            (std::vector<bool>{false, true, false, false, false}));
  Click(form->Control(kIdImpTickAll));
  EXPECT_EQ(ListChecks(form->Control(kIdImportList)), std::vector<bool>(5, true));

  // The overwrite switch explains itself on hovering.
  EXPECT_FALSE(::SendMessageW(form->Control(kIdOverwrite), BM_GETCHECK, 0, 0));
  EXPECT_TRUE(::SendMessageW(form->Control(kIdImpMemory), BM_GETCHECK, 0, 0));
  EXPECT_TRUE(::SendMessageW(form->Control(kIdImpHistory), BM_GETCHECK, 0, 0));
  std::string tip;
  for (HWND window = ::FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); window;
       window = ::FindWindowExW(nullptr, window, TOOLTIPS_CLASSW, nullptr)) {
    if (::GetWindow(window, GW_OWNER) != form->Handle()) continue;
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = form->Control(kIdImportPanel);
    tool.uId = reinterpret_cast<UINT_PTR>(form->Control(kIdOverwrite));
    tool.lpszText = text;
    ::SendMessageW(window, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    tip = FromWide(text);
  }
  // Regression: it named "%USERPROFILE%\\.claude\\backups" wherever the configuration folder was.
  EXPECT_EQ(tip,
            "Alte Dateien werden vorher in " + TLocations::Current().BackupsDir() + " gesichert.");
}

// A drop fills the tab whichever tab is in front; a file that does not open changes nothing.
TEST_F(ImportTabTest, ADropOnEitherTabAndAFailedOpenKeepsPackageRulesAndRows) {
  const auto form = Open();
  Drop(*form, package);
  // Still the first tab: the drop loads the package without switching.
  EXPECT_EQ(::SendMessageW(form->Control(kIdTabs), TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(form->PackageFile(), package);
  EXPECT_EQ(ListRows(form->Control(kIdImportList)).size(), 5u);
  EXPECT_FALSE(Shown(form->Control(kIdImportPanel))) << "the import tab is behind";

  ShowImportTab(*form);
  // Typing replaces the cell's old value. The rule and the folders now differ from the proposal,
  // so a failed open that reset them would show.
  ClickRuleCell(*form, 0, 1);
  TypeKeys(form->Control(kIdRuleEditor), "X:\\Neu");
  const TRows rules = ListRows(form->Control(kIdRules));
  const TRows rows = ListRows(form->Control(kIdImportList));
  const std::string info = Text(form->Control(kIdImpInfo));
  ASSERT_EQ(rules, (TRows{{sourceHome, "X:\\Neu"}}));
  ASSERT_EQ(rows[0][1], Folder("X:\\Neu\\Projekt"));

  // The expected text comes from opening the same missing file directly, so the test does not
  // depend on the wording of the system's message.
  const std::string missingMessage =
      testsupport::MessageOf([&] { TImportPackage::Open(root + "\\fehlt.zip"); }, "");
  // Were nothing thrown, the comparison below would have no message to check.
  ASSERT_FALSE(missingMessage.empty());
  struct Row {
    const char* name;
    std::function<void()> open;
    std::string message;
  };
  const Row cases[] = {
      {"no package, dropped on the import tab", [&] { Drop(*form, root + "\\notiz.txt"); },
       root + "\\notiz.txt ist keine ZIP-Datei oder unvollständig."},
      {"a missing file typed into the open dialog",
       [&] {
         // Two answers wait at once in this case: this one for the file dialog and the one for
         // "Fehler" that the loop set up before.
         const auto open = TDialogAnswer::SaveAs(root + "\\fehlt.zip");
         Click(form->Control(kIdOpenPackage));
         EXPECT_TRUE(open->Answered());
       },
       missingMessage},
  };
  for (const auto& row : cases) {
    const auto error = TDialogAnswer::Press("Fehler", "OK");
    row.open();
    ASSERT_TRUE(error->Answered()) << row.name;
    // Texts joins caption, message and button by line breaks, so the whole dialog is compared.
    EXPECT_EQ(error->Texts(), "Fehler\n" + row.message + "\nOK") << row.name;
    EXPECT_EQ(form->PackageFile(), package) << row.name;
    EXPECT_EQ(ListRows(form->Control(kIdRules)), rules) << row.name;
    EXPECT_EQ(ListRows(form->Control(kIdImportList)), rows) << row.name;
    EXPECT_EQ(Text(form->Control(kIdImpInfo)), info) << row.name;
  }

  // A new package brings its own proposal; the rule typed for the last one goes.
  Drop(*form, package);
  EXPECT_EQ(ListRows(form->Control(kIdRules)), (TRows{{sourceHome, home}}));
}

// Every keystroke builds a new mapper and preview; an added row, prefilled like the first, takes
// effect once edited because the later of two equal-length rules wins.
TEST_F(ImportTabTest, EveryKeystrokeInARuleCellUpdatesTheFolders) {
  const auto form = OpenWithPackage();
  const HWND editor = form->Control(kIdRuleEditor);
  Click(form->Control(kIdAddRule));
  EXPECT_EQ(ListRows(form->Control(kIdRules)), (TRows{{sourceHome, home}, {sourceHome, home}}));
  EXPECT_EQ(CurrentRule(*form), 1);
  ::SetFocus(editor);
  PressKey(editor, VK_TAB);
  EXPECT_EQ(EditorName(*form), "Pfad auf diesem PC, Regel 2");
  int keystrokes = 0;
  TypeKeys(editor, "D:\\Neu", [&](const std::string& typed) {
    ++keystrokes;
    const TPathMapper mapper(
        {TPathRule::Create(sourceHome, home), TPathRule::Create(sourceHome, typed)},
        {.SourceWindows = true});
    EXPECT_EQ(Column(*form, 1)[0], Folder(mapper.Map(sourceHome + "\\Projekt"))) << typed;
  });
  EXPECT_EQ(keystrokes, 6);
  EXPECT_EQ(Column(*form, 1)[0], Folder("D:\\Neu\\Projekt"));
  EXPECT_EQ(ListRows(form->Control(kIdRules))[1],
            (std::vector<std::string>{sourceHome, "D:\\Neu"}));

  // A row with a blank side has no effect.
  PressKey(editor, VK_TAB, true);
  EXPECT_EQ(EditorName(*form), "Pfad auf dem Quellrechner, Regel 2");
  TypeKeys(editor, "\b");
  EXPECT_EQ(ListRows(form->Control(kIdRules))[1], (std::vector<std::string>{"", "D:\\Neu"}));
  EXPECT_EQ(Column(*form, 1)[0], Folder(home + "\\Projekt"));

  // The keys move between the cells as in any grid, and Tab leaves it after its last cell.
  struct Row {
    const char* name;
    UINT key;
    bool shift;
    std::string cell;  // the editor's name afterwards
    int row;
  };
  const Row moves[] = {
      {"up", VK_UP, false, "Pfad auf dem Quellrechner, Regel 1", 0},
      {"up in the first row", VK_UP, false, "Pfad auf dem Quellrechner, Regel 1", 0},
      {"end", VK_END, false, "Pfad auf dem Quellrechner, Regel 1", 0},
      {"right at the end", VK_RIGHT, false, "Pfad auf diesem PC, Regel 1", 0},
      {"down", VK_DOWN, false, "Pfad auf diesem PC, Regel 2", 1},
      {"down in the last row", VK_DOWN, false, "Pfad auf diesem PC, Regel 2", 1},
      {"home", VK_HOME, false, "Pfad auf diesem PC, Regel 2", 1},
      {"left at the start", VK_LEFT, false, "Pfad auf dem Quellrechner, Regel 2", 1},
      {"shift+tab", VK_TAB, true, "Pfad auf diesem PC, Regel 1", 0},
      {"tab", VK_TAB, false, "Pfad auf dem Quellrechner, Regel 2", 1},
      {"tab", VK_TAB, false, "Pfad auf diesem PC, Regel 2", 1},
  };
  for (const auto& move : moves) {
    PressKey(::GetFocus(), move.key, move.shift);
    EXPECT_EQ(EditorName(*form), move.cell) << move.name;
    EXPECT_EQ(CurrentRule(*form), move.row) << move.name;
    EXPECT_EQ(::GetFocus(), editor) << move.name;
  }
  PressKey(editor, VK_TAB);
  EXPECT_EQ(::GetFocus(), form->Control(kIdAddRule));
  PressKey(::GetFocus(), VK_TAB, true);
  EXPECT_EQ(::GetFocus(), editor);
  // A click picks the cell under the mouse.
  ClickRuleCell(*form, 0, 1);
  EXPECT_EQ(EditorName(*form), "Pfad auf diesem PC, Regel 1");
  EXPECT_EQ(Text(editor), home);
}

TEST_F(ImportTabTest, AddingAndRemovingRuleRows) {
  const auto form = OpenWithPackage();
  const HWND editor = form->Control(kIdRuleEditor);
  // The left column alone identifies the rows, since each added one gets its own letter.
  const auto froms = [&] {
    std::vector<std::string> texts;
    for (const auto& row : ListRows(form->Control(kIdRules))) texts.push_back(row[0]);
    return texts;
  };
  Click(form->Control(kIdRemoveRule));
  EXPECT_EQ(ListRows(form->Control(kIdRules)), (TRows{{"", ""}})) << "the only row is emptied";
  // Each new row starts in its left cell, so the letter replaces the source path there.
  for (const std::string from : {"A", "B", "C"}) {
    Click(form->Control(kIdAddRule));
    TypeKeys(editor, from);
  }
  // Index 3, because the emptied row stays at 0. The right side is still filled with the home
  // although row 0 is blank now: the prefill comes from the proposal.
  EXPECT_EQ(ListRows(form->Control(kIdRules))[3], (std::vector<std::string>{"C", home}));
  EXPECT_EQ(CurrentRule(*form), 3);
  struct Row {
    const char* name;
    int current;
    std::vector<std::string> froms;
    int currentAfter;
  };
  // The rows build on each other. From "", A, B, C, removing index 2 takes B, then C; removing
  // index 0 takes the blank row, and removing A leaves one blank row. The current row keeps its
  // index unless that was the last.
  const Row rows[] = {
      {"a middle row: the ones below move up", 2, {"", "A", "C"}, 2},
      {"the last row", 2, {"", "A"}, 1},
      {"the first of two", 0, {"A"}, 0},
      {"the only row", 0, {""}, 0},
  };
  for (const auto& row : rows) {
    // The click makes the row current; the button removes the current row.
    ClickRuleCell(*form, row.current, 0);
    ASSERT_EQ(CurrentRule(*form), row.current) << row.name;
    Click(form->Control(kIdRemoveRule));
    EXPECT_EQ(froms(), row.froms) << row.name;
    EXPECT_EQ(CurrentRule(*form), row.currentAfter) << row.name;
  }
}

TEST_F(ImportTabTest, TheAccountBarAndTheAccountImportedInto) {
  struct Row {
    const char* name;
    std::vector<std::string> accounts;  // the first holds the most sessions
    bool barShown;
    int selected;
  };
  const Row rows[] = {
      {"one account: the target, nothing to choose", {"acc\\org"}, false, 0},
      {"the package's account among two", {"viel\\org", "acc\\org"}, true, 1},
      {"two others: the first", {"viel\\org", "wenig\\org"}, true, 0},
  };
  for (const auto& row : rows) {
    wintest::RemoveTree(target + "\\app");
    for (const auto& account : row.accounts) Account(account);
    Present(row.accounts[0], "local_notiz");
    const auto form = OpenWithPackage();
    const HWND box = form->Control(kIdAccountBox);
    EXPECT_EQ(Shown(box), row.barShown) << row.name;
    EXPECT_EQ(Shown(form->Control(kIdAccountLabel)), row.barShown) << row.name;
    EXPECT_EQ(::SendMessageW(box, CB_GETCURSEL, 0, 0), row.selected) << row.name;
    EXPECT_EQ(Column(*form, 2)[4], row.selected == 0 ? "vorhanden, wird übersprungen" : "neu")
        << row.name;
  }

  // The user picks the other account: the statuses follow it, the ticks stay; the import goes
  // there and the account stays chosen.
  const auto form = OpenWithPackage();
  const HWND box = form->Control(kIdAccountBox);
  const std::vector<bool> ticks = ListChecks(form->Control(kIdImportList));
  ::SetFocus(box);
  PressKey(box, VK_DOWN);
  ASSERT_EQ(::SendMessageW(box, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Column(*form, 2)[4], "neu, wird nicht importiert");
  EXPECT_EQ(ListChecks(form->Control(kIdImportList)), ticks);
  EXPECT_EQ(Import(*form).find("Informationen\n4 Sitzungen importiert."), 0u);
  EXPECT_TRUE(wintest::Exists(OrgDir("wenig\\org") + "\\local_web.json"));
  EXPECT_FALSE(wintest::Exists(OrgDir("viel\\org") + "\\local_web.json"));
  EXPECT_EQ(::SendMessageW(box, CB_GETCURSEL, 0, 0), 0) << "most sessions first now";
  EXPECT_EQ(Text(box).find("Konto wenig"), 0u) << Text(box);
  EXPECT_EQ(Column(*form, 2)[0], "vorhanden, wird übersprungen");
}

TEST_F(ImportTabTest, WithoutAnAccountFolderTheStatusLineSaysWhereAndNothingIsImported) {
  const auto form = OpenWithPackage();
  EXPECT_FALSE(Shown(form->Control(kIdAccountBox)));
  EXPECT_EQ(Text(form->Control(kIdImpStatus)),
            "Kein Konto-Ordner in " + target +
                "\\app\\claude-code-sessions gefunden. Claude "
                "öffnen, im Code-Tab eine Sitzung starten, dann erneut versuchen.");
  // Regression: the line was cut off after "… dann erneut" without a sign. Too long for the
  // window, it is shortened with "…" inside the folder, keeping the advice after it.
  EXPECT_EQ(::GetWindowLongW(form->Control(kIdImpStatus), GWL_STYLE) & SS_ELLIPSISMASK,
            SS_PATHELLIPSIS);
  EXPECT_EQ(Import(*form, "Warnung"),
            "Warnung\nKein Konto-Ordner gefunden. Claude öffnen, im Code-Tab eine Sitzung "
            "starten, dann erneut versuchen.\nOK");
  EXPECT_FALSE(wintest::Exists(target + "\\app"));

  // The user starts a session in Claude, which makes the account folder, and tries again: the
  // import goes there (regression: the stale account list refused it until the package was
  // opened again).
  Account("acc\\org");
  EXPECT_EQ(Import(*form).find("Informationen\n5 Sitzungen importiert."), 0u);
  EXPECT_TRUE(wintest::Exists(OrgDir("acc\\org") + "\\local_web.json"));
  EXPECT_EQ(Text(form->Control(kIdImpStatus)), "");
  Click(form->Control(kIdImpTickNone));
  EXPECT_EQ(Import(*form), "Informationen\nBitte zuerst Sitzungen anhaken.\nOK");
}

// A real process named claude.exe in the desktop application's folder: the user is asked until
// it has ended, or goes on, or cancels.
TEST_F(ImportTabTest, WhileClaudeRunsTheUserIsAsked) {
  Account("acc\\org");
  struct Row {
    const char* name;
    std::string button;
    bool endClaudeFirst;
    bool imported;
  };
  const Row rows[] = {
      {"cancel", "Abbrechen", false, false},
      {"retry after Claude ended", "Wiederholen", true, true},
      {"ignore", "Ignorieren", false, true},
  };
  for (const auto& row : rows) {
    wintest::RemoveTree(OrgDir("acc\\org"));
    Account("acc\\org");
    wintest::TChild claude(target + "\\Programme\\Claude\\claude.exe");
    const auto form = OpenWithPackage();
    const auto question = TDialogAnswer::Press("Warnung", row.button, [&] {
      if (row.endClaudeFirst) claude.End();
    });
    const auto result = TDialogAnswer::Press("Informationen", "OK");
    Click(form->Control(kIdImportButton));
    ASSERT_TRUE(question->Answered()) << row.name;
    EXPECT_EQ(question->Texts().find("Warnung\n" + std::string(kClaudeRunningQuestion) + "\n"), 0u)
        << row.name << "\n"
        << question->Texts();
    ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); })) << row.name;
    EXPECT_EQ(result->Answered(row.imported ? 20000 : 500), row.imported) << row.name;
    EXPECT_EQ(wintest::Exists(OrgDir("acc\\org") + "\\local_web.json"), row.imported) << row.name;
  }
}

TEST_F(ImportTabTest, TheResultTellsWhatWasDone) {
  struct Row {
    const char* name;
    bool present;  // Bericht März and the memory file are there already
    bool overwrite;
    bool memory;
    std::string text;  // the backup folder's name cut off after "Sicherung der ersetzten Dateien: "
  };
  const Row rows[] = {
      {"everything new, no memory", false, false, false,
       "5 Sitzungen importiert.\r\n\r\n" + kClosing},
      {"skipped and memory kept", true, false, true,
       "4 Sitzungen importiert.\r\n1 übersprungen (bereits vorhanden).\r\nMemory: 0 Dateien neu, "
       "1 vorhandene belassen.\r\n\r\n" +
           kClosing},
      {"overwritten with a backup, new memory", true, true, true,
       "5 Sitzungen importiert.\r\nMemory: 1 Datei neu, 0 vorhandene belassen.\r\nSicherung der "
       "ersetzten Dateien: "},
  };
  for (const auto& row : rows) {
    wintest::RemoveTree(target);
    UseTree(target);
    Account("acc\\org");
    if (row.present) {
      Present("acc\\org", "local_maerz");
      // The memory goes to the project of the package's first session, wherever its path maps.
      const TLocations loc = TLocations::Current();
      if (!row.overwrite) {
        PutFile(loc.ProjectsDir() + "\\" + ResolveProjectKey(home + "\\Projekt", loc) +
                    "\\memory\\notiz.md",
                "alt");
      }
    }
    const auto form = OpenWithPackage();
    Click(form->Control(kIdImpTickAll));
    if (row.overwrite) Click(form->Control(kIdOverwrite));
    if (!row.memory) Click(form->Control(kIdImpMemory));
    const std::string texts = Import(*form);
    EXPECT_EQ(texts.find("Informationen\n" + row.text), 0u) << row.name << "\n" << texts;
    if (row.overwrite) {
      std::smatch backup;
      ASSERT_TRUE(std::regex_search(texts, backup, std::regex("Dateien: (.*)\r\n\r\n"))) << texts;
      EXPECT_TRUE(backup[1].str().starts_with(home + "\\.claude\\backups\\mappenzug-")) << texts;
      EXPECT_TRUE(wintest::Exists(backup[1].str()));
      EXPECT_TRUE(texts.ends_with(backup[0].str() + kClosing + "\nOK")) << texts;
    }
  }
}

// After an import that failed as after one that worked, the accounts and statuses are read anew.
TEST_F(ImportTabTest, AccountsAndPreviewAreRefreshedAfterAFailedImport) {
  Account("acc\\org");
  // Opened while there is one account, so the window's list is out of date once the folders change
  // below.
  const auto form = OpenWithPackage();
  EXPECT_FALSE(Shown(form->Control(kIdAccountBox)));
  // Meanwhile, outside the program: a second account, a session of the package, and a file
  // where the transcripts' folder should be.
  Account("zweites\\org");
  Present("acc\\org", "local_notiz");
  // A file of this name keeps the import from making folders below it, which brings about the
  // failure.
  PutFile(home + "\\.claude\\projects", "kein Ordner");
  const std::string texts = Import(*form, "Fehler");
  // Only the beginning is compared; the cause that follows comes from the failed file operation.
  EXPECT_EQ(texts.find("Fehler\nImport fehlgeschlagen: "), 0u) << texts;
  EXPECT_EQ(Text(form->Control(kIdImpStatus)), "");
  EXPECT_TRUE(Shown(form->Control(kIdAccountBox)));
  // The second account was made after the window had read its list, so a count of 2 shows a new
  // reading.
  EXPECT_EQ(::SendMessageW(form->Control(kIdAccountBox), CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(Column(*form, 2)[4], "vorhanden, wird übersprungen");
  EXPECT_FALSE(form->Busy());
  EXPECT_TRUE(::IsWindowEnabled(form->Control(kIdImportButton)));
}

// While another run (of this or another process) holds the lock of the Claude folders, the
// import is refused at once, shown like every failure, and writes nothing.
TEST_F(ImportTabTest, AnImportWhileAnotherRunHoldsTheLockIsRefusedAndWritesNothing) {
  Account("acc\\org");
  const auto form = OpenWithPackage();
  const importtest::TTree before = importtest::ReadTree(target);
  const TLocations loc = TLocations::Current();
  {
    const TRunLock held(loc);
    const std::string texts = Import(*form, "Fehler");
    EXPECT_EQ(texts.find("Fehler\n" + std::string(kImportFailedPrefix) +
                         text::Format(kRunInProgressText, {loc.ConfigDir})),
              0u)
        << texts;
  }
  EXPECT_EQ(importtest::ReadTree(target), before);
  EXPECT_FALSE(form->Busy());
}

// Regression: a package opened with "Vorhandene überschreiben" ticked left its present sessions
// unticked, though the list said "wird überschrieben", and the import replaced none of them. The
// tab ticks what the command line takes with --overwrite and no --id.
TEST_F(ImportTabTest, OpenedWhileOverwritingTicksThePresentSessionsAndReplacesThem) {
  Account("acc\\org");
  Present("acc\\org", "local_maerz");
  const auto form = OpenWithPackage();
  const std::vector<std::string> before = Column(*form, 2);
  EXPECT_EQ(std::count(before.begin(), before.end(), "neu"), 4);
  Click(form->Control(kIdOverwrite));
  Drop(*form, package);
  EXPECT_EQ(ListChecks(form->Control(kIdImportList)), std::vector<bool>(5, true));
  const std::vector<std::string> statuses = Column(*form, 2);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "wird überschrieben"), 1);
  const std::string texts = Import(*form);
  EXPECT_EQ(texts.find("Informationen\n5 Sitzungen importiert.\r\n"), 0u) << texts;
  std::smatch backup;
  ASSERT_TRUE(
      std::regex_search(texts, backup, std::regex("Sicherung der ersetzten Dateien: ([^\r\n]*)")))
      << texts;
  EXPECT_TRUE(
      wintest::Exists(backup[1].str() + "\\claude-code-sessions\\acc\\org\\local_maerz.json"));
}

// Regression: a failed import said only "Import fehlgeschlagen: " and the cause, though it had
// imported sessions and replaced files into a backup folder.
TEST_F(ImportTabTest, AFailedImportSaysWhatItWroteBefore) {
  Account("acc\\org");
  Present("acc\\org", "local_maerz");  // replaced with overwriting: backed up first
  std::string last;
  {
    const auto opened = TImportPackage::Open(package);
    last = opened->Manifest().Sessions.back()->SessionId;
  }
  ASSERT_NE(last, "local_maerz");
  // The last session's metadata file cannot be written: a folder holds its name.
  wintest::MakeFolder(OrgDir("acc\\org") + "\\" + last + ".json");
  const auto form = OpenWithPackage();
  Click(form->Control(kIdImpTickAll));
  Click(form->Control(kIdOverwrite));
  const std::string texts = Import(*form, "Fehler");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(texts, parts,
                               std::regex("Fehler\nImport fehlgeschlagen: [^\r\n]*" + last +
                                          "\\.json kann nicht geschrieben werden: [^\r\n]*\r\n"
                                          "Vor dem Fehler wurden 4 Sitzungen importiert\\.\r\n"
                                          "Sicherung der ersetzten Dateien: ([^\r\n]*)\nOK")))
      << texts;
  EXPECT_EQ(wintest::GetFile(parts[1].str() + "\\claude-code-sessions\\acc\\org\\local_maerz.json"),
            wintest::GetFile(root + "\\app\\claude-code-sessions\\acc\\org\\local_maerz.json"));
}

// While the import runs, the tab's controls stay usable and refresh the preview; only another
// package and a second import wait.
TEST_F(ImportTabTest, DuringAnImportTheRulesAndOptionsStayUsableAndNothingElseOpens) {
  Account("acc\\org");
  // Present before the import, so that the job has one session to skip or to replace, depending on
  // the overwrite option.
  Present("acc\\org", "local_maerz");
  const std::string other = root + "\\anderes.zip";
  // A valid package, so that the busy window is the only reason for not opening it.
  ASSERT_TRUE(::CopyFileW(ToWide(package).c_str(), ToWide(other).c_str(), FALSE));
  // Kept to show at the end that the job did not replace this file.
  const std::string maerz = wintest::GetFile(OrgDir("acc\\org") + "\\local_maerz.json");
  const auto form = OpenWithPackage();
  Click(form->Control(kIdImpTickAll));
  const auto result = TDialogAnswer::Press("Informationen", "OK");
  // Sent, not pumped: the job's end waits for the next pump of messages.
  ::SendMessageW(form->Control(kIdImportButton), BM_CLICK, 0, 0);
  // This holds however fast the job is, because nothing pumps messages between the click and this
  // line.
  ASSERT_TRUE(form->Busy());
  EXPECT_FALSE(::IsWindowEnabled(form->Control(kIdImportButton)));
  ::SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({other})), 0);
  EXPECT_EQ(form->PackageFile(), package);
  ::SendMessageW(form->Control(kIdOverwrite), BM_CLICK, 0, 0);
  EXPECT_EQ(Column(*form, 2)[2], "wird überschrieben");
  ::SendMessageW(form->Control(kIdRuleEditor), WM_CHAR, L'x', 1);
  EXPECT_EQ(ListRows(form->Control(kIdRules))[0][0], "x");
  // The rule's source is now just "x" and no longer fits, so the folder is shown unmapped, with
  // the source's home.
  EXPECT_EQ(Column(*form, 1)[0], Folder(sourceHome + "\\Projekt"));

  ASSERT_TRUE(result->Answered());
  ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
  // Bericht März was skipped although overwriting was switched on while the job ran.
  EXPECT_EQ(result->Texts().find("Informationen\n4 Sitzungen importiert.\r\n1 übersprungen"), 0u)
      << result->Texts();
  EXPECT_EQ(wintest::GetFile(OrgDir("acc\\org") + "\\local_maerz.json"), maerz)
      << "the job took the options as they were at its start";
  EXPECT_TRUE(::IsWindowEnabled(form->Control(kIdImportButton)));
  EXPECT_EQ(form->PackageFile(), package);
}

// The window and the command line import the same package with the same rules into the same
// tree (once each, from the same start): the same files, apart from the backup folder's time.
TEST_F(ImportTabTest, ImportsTheSameFilesAsTheCommandLine) {
  const char* demo = std::getenv("MZ_DEMO_PACKAGE");
  if (demo) package = demo;
  const auto prepare = [&] {
    wintest::RemoveTree(target);
    UseTree(target);
    Account("acc\\org");
    wintest::MakeFolder(home + "\\Projekte\\webshop");
  };
  const auto read = [&] { return importtest::WithRunsNumbered(importtest::ReadTree(target)); };

  prepare();
  {
    const auto form = OpenWithPackage();
    Click(form->Control(kIdAddRule));
    TypeKeys(form->Control(kIdRuleEditor), "C:\\Code");
    PressKey(form->Control(kIdRuleEditor), VK_TAB);
    TypeKeys(form->Control(kIdRuleEditor), home + "\\Projekte");
    if (!demo) {
      EXPECT_EQ(Column(*form, 1)[1], home + "\\Projekte\\webshop") << "the folder exists";
    }
    Click(form->Control(kIdOverwrite));
    Click(form->Control(kIdImpTickAll));
    // Twice, so that the second run replaces and backs up. What the first imported is no
    // longer ticked, so the second ticks it again.
    EXPECT_EQ(Import(*form).find("Informationen\n"), 0u);
    const std::vector<bool> ticks = ListChecks(form->Control(kIdImportList));
    EXPECT_EQ(ticks, std::vector<bool>(ticks.size(), false));
    Click(form->Control(kIdImpTickAll));
    EXPECT_EQ(Import(*form).find("Informationen\n"), 0u);
  }
  const importtest::TTree byWindow = read();

  prepare();
  std::vector<std::string> args = {"import",     package, "--rule", "C:\\Code", home + "\\Projekte",
                                   "--overwrite"};
  const auto opened = TImportPackage::Open(package);
  for (const auto& session : opened->Manifest().Sessions) {
    args.push_back("--id");
    args.push_back(session->SessionId);
  }
  for (int run = 0; run < 2; ++run) {
    const auto cli = clitest::RunCli(args);
    ASSERT_EQ(cli.exitCode, 0u) << cli.err;
  }
  const importtest::TTree byCommandLine = read();
  EXPECT_EQ(byWindow, byCommandLine);
  EXPECT_GT(byWindow.size(), 10u);
}

}  // namespace
