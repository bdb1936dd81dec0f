// The window for a keyboard user, with real key presses (the window system's keyboard input):
// where the focus is at the start, after a dialog and after a tab change; Enter on the focused
// button; access keys; Ctrl+A and Space in the session list.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/version.h"

#include "tests/app/cli_run_win.h"
#include "tests/storage/import_tree.h"
#include "tests/storage/win_util.h"
#include "tests/ui/form_fixture_win.h"
#include "tests/ui/window_driver_win.h"
#include "ui/export_tab_win.h"
#include "ui/import_tab_win.h"
#include "ui/resource_ids.h"
#include "ui/uHaupt.h"
#include "view/window_texts.h"

namespace {

using windowtest::BringToFront;
using windowtest::DropOf;
using windowtest::Focus;
using windowtest::ListChecks;
using windowtest::ListRows;
using windowtest::PressKeys;
using windowtest::PumpUntil;
using windowtest::TDialogAnswer;
using windowtest::Text;
using windowtest::TypeOnKeyboard;

class KeyboardTest : public windowtest::TFormFixture {
protected:
  void SetUp() override {
    TFormFixture::SetUp();
    package = root + "\\Paket.zip";
    const auto run = clitest::RunCli({"export", "-o", package, "--all", "--archived"});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    // A second account, so that the account bar shows.
    wintest::MakeFolder(root + "\\app\\claude-code-sessions\\acc2\\org2");
  }

  // The window in front, as the user sees it after starting the program.
  std::unique_ptr<TMainForm> Start() {
    auto form = Open();
    BringToFront(form->Handle());
    return form;
  }
  std::unique_ptr<TMainForm> StartWithPackage() {
    auto form = Start();
    ::SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({package})), 0);
    windowtest::Pump();
    return form;
  }
  static int ShownTab(const TMainForm& form) {
    return static_cast<int>(::SendMessageW(form.Control(kIdTabs), TCM_GETCURSEL, 0, 0));
  }
  static std::size_t RuleRows(const TMainForm& form) {
    return static_cast<std::size_t>(::SendMessageW(form.Control(kIdRules), LVM_GETITEMCOUNT, 0, 0));
  }
  static int CurrentRule(const TMainForm& form) {
    return static_cast<int>(::SendMessageW(form.Control(kIdRules), LVM_GETNEXTITEM,
                                           static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  static bool Ticked(HWND box) { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

  std::string package;
};

TEST_F(KeyboardTest, FocusStartsInTheSearchBoxAndComesBackAfterEveryDialog) {
  const auto form = Start();
  const HWND search = form->Control(kIdSearch);
  EXPECT_EQ(Focus(), search);
  TypeOnKeyboard("Bericht");
  EXPECT_EQ(Text(search), "Bericht");

  // Enter with nothing ticked: the information, then the focus where it was.
  auto info = TDialogAnswer::Press("Informationen", "OK");
  PressKeys({VK_RETURN});
  ASSERT_TRUE(info->Answered());
  EXPECT_TRUE(PumpUntil([&] { return Focus() == search; }));
  TypeOnKeyboard(" M");
  EXPECT_EQ(Text(search), "Bericht M");

  // An error box (a file that is no package), then the focus where it was.
  const std::string notAPackage = root + "\\kaputt.zip";
  wintest::PutFile(notAPackage, "kein Paket");
  const auto error = TDialogAnswer::Press("Fehler", "OK");
  form->OpenPackage(notAPackage);
  ASSERT_TRUE(error->Answered());
  EXPECT_TRUE(PumpUntil([&] { return Focus() == search; }));

  // The save dialog and the export job: the focus stays in the search box, the list's row
  // ticked by Space keeps its tick.
  const HWND list = form->Control(kIdExportList);
  ::SendMessageW(form->Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
  PressKeys({VK_SPACE});
  ASSERT_EQ(ListChecks(list), (std::vector<bool>{true}));
  ::SendMessageW(form->Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(search), TRUE);
  const auto save = TDialogAnswer::SaveAs(root + "\\Export.zip");
  PressKeys({VK_RETURN});
  ASSERT_TRUE(save->Answered());
  ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
  EXPECT_TRUE(wintest::Exists(root + "\\Export.zip"));
  EXPECT_TRUE(PumpUntil([&] { return Focus() == search; }));
}

TEST_F(KeyboardTest, ShowingAPageMovesTheFocusIntoIt) {
  const auto form = StartWithPackage();
  const HWND search = form->Control(kIdSearch);
  ASSERT_EQ(Focus(), search);

  // Ctrl+Tab: the import page and its first control; typing no longer reaches the search box.
  PressKeys({VK_CONTROL, VK_TAB});
  ASSERT_EQ(ShownTab(*form), 1);
  EXPECT_EQ(Focus(), form->Control(kIdOpenPackage));
  TypeOnKeyboard("x");
  EXPECT_EQ(Text(search), "");

  // Each page gets back the control it had last; Ctrl+Tab goes round all three.
  PressKeys({VK_MENU, 'U'});
  ASSERT_EQ(Focus(), form->Control(kIdRuleEditor));
  PressKeys({VK_CONTROL, VK_TAB});
  EXPECT_EQ(ShownTab(*form), 2);
  PressKeys({VK_CONTROL, VK_TAB});
  EXPECT_EQ(ShownTab(*form), 0);
  EXPECT_EQ(Focus(), search);
  PressKeys({VK_CONTROL, VK_SHIFT, VK_TAB});
  EXPECT_EQ(ShownTab(*form), 2);
  PressKeys({VK_CONTROL, VK_SHIFT, VK_TAB});
  EXPECT_EQ(ShownTab(*form), 1);
  EXPECT_EQ(Focus(), form->Control(kIdRuleEditor));

  // A click on a tab does the same.
  const HWND tabs = form->Control(kIdTabs);
  RECT first{};
  ::SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  const LPARAM at = MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2);
  ::PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(tabs, WM_LBUTTONUP, 0, at);
  windowtest::Pump();
  EXPECT_EQ(ShownTab(*form), 0);
  EXPECT_EQ(Focus(), search);
}

// Enter presses the focused button, also one reached by Tab out of the rule grid, and the tab's
// action button only otherwise.
TEST_F(KeyboardTest, EnterPressesTheButtonReachedByTabOutOfTheRuleGrid) {
  const auto form = StartWithPackage();
  PressKeys({VK_CONTROL, VK_TAB});
  PressKeys({VK_MENU, 'U'});
  const HWND editor = form->Control(kIdRuleEditor);
  ASSERT_EQ(Focus(), editor);
  const std::size_t rules = RuleRows(*form);
  for (std::size_t cell = 0; cell + 1 < rules * 2; ++cell) PressKeys({VK_TAB});
  ASSERT_EQ(Focus(), editor);
  PressKeys({VK_TAB});
  ASSERT_EQ(Focus(), form->Control(kIdAddRule));
  {
    // An import would end with its result.
    const auto anyDialog = TDialogAnswer::Press("", "OK");
    PressKeys({VK_RETURN});
    EXPECT_FALSE(anyDialog->Answered(1000)) << anyDialog->Texts();
  }
  EXPECT_EQ(RuleRows(*form), rules + 1);
  // The new rule is there to be typed into.
  EXPECT_EQ(Focus(), editor);
  EXPECT_EQ(CurrentRule(*form), static_cast<int>(rules));

  for (std::size_t row = 0; row < rules; ++row) PressKeys({VK_UP});
  ASSERT_EQ(CurrentRule(*form), 0);
  // Before the grid come "Prüfen", then "Export-Datei öffnen …".
  PressKeys({VK_SHIFT, VK_TAB});
  ASSERT_EQ(Focus(), form->Control(kIdVerifyButton));
  PressKeys({VK_SHIFT, VK_TAB});
  ASSERT_EQ(Focus(), form->Control(kIdOpenPackage));
  const auto open = TDialogAnswer::SaveAs(package);
  PressKeys({VK_RETURN});
  EXPECT_TRUE(open->Answered());
  EXPECT_FALSE(form->Busy());
  // After the open dialog the focus is back on the button.
  EXPECT_TRUE(PumpUntil([&] { return Focus() == form->Control(kIdOpenPackage); }));

  // In the grid, Enter ends the cell's edit; the next Enter, outside the grid, is the tab's
  // action button again.
  PressKeys({VK_MENU, 'U'});
  ASSERT_EQ(Focus(), editor);
  {
    const auto anyDialog = TDialogAnswer::Press("", "OK");
    PressKeys({VK_RETURN});
    EXPECT_FALSE(anyDialog->Answered(1000)) << anyDialog->Texts();
  }
  EXPECT_EQ(Focus(), form->Control(kIdImportList));
  // Every session of the package is here already, so none is ticked.
  const auto nothingTicked = TDialogAnswer::Press("Informationen", "OK");
  PressKeys({VK_RETURN});
  ASSERT_TRUE(nothingTicked->Answered());
  EXPECT_NE(nothingTicked->Texts().find("Bitte zuerst Sitzungen anhaken."), std::string::npos)
      << nothingTicked->Texts();
}

// Regression: Tab to "Pfad auf diesem PC", "X", Enter imported at once, with "X\\..." as the
// sessions' working folder. Enter now ends the cell's edit and takes the focus to the sessions,
// which show what the rule does; the grid marks the rule, and "Importieren" refuses it, naming
// it, before anything is written (with overwriting on, so that an import going ahead would
// replace the sessions here).
TEST_F(KeyboardTest, EnterInARuleCellEndsTheEditAndARelativeTargetIsRefused) {
  const auto form = StartWithPackage();
  PressKeys({VK_CONTROL, VK_TAB});
  PressKeys({VK_MENU, 'U'});
  const HWND editor = form->Control(kIdRuleEditor);
  ASSERT_EQ(Focus(), editor);
  PressKeys({VK_TAB});
  ASSERT_EQ(Focus(), editor);
  TypeOnKeyboard("X");
  ASSERT_EQ(Text(editor), "X");
  const HWND sessions = form->Control(kIdImportList);
  const auto tree = importtest::ReadTree(root);
  {
    const auto anyDialog = TDialogAnswer::Press("", "OK");
    PressKeys({VK_RETURN});
    EXPECT_FALSE(anyDialog->Answered(1000)) << anyDialog->Texts();
  }
  EXPECT_FALSE(form->Busy());
  EXPECT_EQ(Focus(), sessions);
  EXPECT_EQ(ListRows(form->Control(kIdRules))[0][1], "⚠ X  (kein vollständiger Pfad)");

  // Every session ticked, then Enter in the list: "Importieren" names the rule and stops.
  PressKeys({VK_CONTROL, 'A'});
  PressKeys({VK_SPACE});
  ASSERT_EQ(ListChecks(sessions), std::vector<bool>(ListChecks(sessions).size(), true));
  PressKeys({VK_MENU, 'V'});
  ASSERT_TRUE(Ticked(form->Control(kIdOverwrite)));
  // Any dialog is answered, so that an import that goes ahead shows its result and fails here.
  const auto refused = TDialogAnswer::Press("", "OK");
  PressKeys({VK_RETURN});
  ASSERT_TRUE(refused->Answered());
  EXPECT_TRUE(refused->Texts().starts_with("Warnung\n")) << refused->Texts();
  EXPECT_NE(refused->Texts().find("→ „X“ hat kein vollständiges Ziel: Der Pfad auf diesem PC muss "
                                  "mit einem Laufwerk (C:\\) oder einer Freigabe"),
            std::string::npos)
      << refused->Texts();
  EXPECT_FALSE(form->Busy());
  EXPECT_EQ(importtest::ReadTree(root), tree);
}

TEST_F(KeyboardTest, AccessKeysOnBothTabs) {
  const auto form = StartWithPackage();
  const HWND list = form->Control(kIdExportList);
  PressKeys({VK_MENU, 'R'});
  // With Alt the access keys show underlined.
  EXPECT_EQ(::SendMessageW(form->Control(kIdTickAll), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL, 0);
  EXPECT_TRUE(Ticked(form->Control(kIdShowArchived)));
  EXPECT_EQ(ListRows(list).size(), 4u);
  PressKeys({VK_MENU, 'A'});
  EXPECT_EQ(ListChecks(list), std::vector<bool>(4, true));
  PressKeys({VK_MENU, 'K'});
  EXPECT_EQ(ListChecks(list), std::vector<bool>(4, false));
  PressKeys({VK_MENU, 'P'});
  EXPECT_FALSE(Ticked(form->Control(kIdExpMemory)));
  PressKeys({VK_MENU, 'D'});
  EXPECT_FALSE(Ticked(form->Control(kIdExpHistory)));

  PressKeys({VK_CONTROL, VK_TAB});
  // The same letter on the other tab means that tab's control.
  PressKeys({VK_MENU, 'P'});
  EXPECT_FALSE(Ticked(form->Control(kIdImpMemory)));
  PressKeys({VK_MENU, 'V'});
  EXPECT_TRUE(Ticked(form->Control(kIdOverwrite)));
  PressKeys({VK_MENU, 'Z'});
  EXPECT_EQ(Focus(), form->Control(kIdAccountBox));
  const std::size_t rules = RuleRows(*form);
  PressKeys({VK_MENU, 'H'});
  EXPECT_EQ(RuleRows(*form), rules + 1);
  EXPECT_EQ(Focus(), form->Control(kIdRuleEditor));
  PressKeys({VK_MENU, 'E'});
  EXPECT_EQ(RuleRows(*form), rules);
  PressKeys({VK_MENU, 'U'});
  EXPECT_EQ(Focus(), form->Control(kIdRuleEditor));
}

// The visible pop-up menu of this process, as the window system shows a menu (class #32768).
bool MenuShown() {
  struct TFind {
    DWORD Process;
    bool Found = false;
  } find{::GetCurrentProcessId()};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& f = *reinterpret_cast<TFind*>(data);
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        if (process == f.Process && ::IsWindowVisible(window) &&
            std::wstring_view(name) == L"#32768")
          f.Found = true;
        return !f.Found;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

TEST_F(KeyboardTest, AltSpaceOpensTheAboutBoxFromTheSystemMenu) {
  const auto form = Start();
  const HWND search = form->Control(kIdSearch);
  ASSERT_EQ(Focus(), search);
  // The caption shows the program's own icon, not the system's.
  EXPECT_NE(reinterpret_cast<HICON>(::GetClassLongPtrW(form->Handle(), GCLP_HICONSM)), nullptr);
  EXPECT_NE(::SendMessageW(form->Handle(), WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_NE(reinterpret_cast<HICON>(::GetClassLongPtrW(form->Handle(), GCLP_HICON)),
            ::LoadIconW(nullptr, IDI_APPLICATION));

  // While the menu and then the box run their own loops on this thread, a second one presses
  // the keys: Up from the first entry reaches the last, "Über Mappenzug", and Enter opens it.
  const DWORD windowThread = ::GetCurrentThreadId();
  std::atomic<bool> menuSeen{false};
  std::thread keys([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!MenuShown() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    menuSeen = MenuShown();
    PressKeys({VK_UP});
    PressKeys({VK_RETURN});
  });
  std::string focusCaption;
  std::string notices;
  auto about = TDialogAnswer::Press("Über Mappenzug", "OK", [&] {
    const GUITHREADINFO info = windowtest::GuiThreadInfo(windowThread);
    focusCaption = Text(info.hwndFocus);
    notices = Text(::GetDlgItem(info.hwndActive, IDC_ABOUT_LICENCES));
  });
  PressKeys({VK_MENU, VK_SPACE});
  EXPECT_TRUE(PumpUntil([&] { return about->Answered(0); }));
  keys.join();
  EXPECT_TRUE(menuSeen);
  ASSERT_TRUE(about->Answered());
  const std::string texts = about->Texts();
  EXPECT_NE(texts.find("\nMappenzug " MZ_VERSION "\n"), std::string::npos) << texts;
  EXPECT_NE(texts.find(std::string(kAboutDescription)), std::string::npos) << texts;
  EXPECT_NE(texts.find("© 20"), std::string::npos) << texts;
  EXPECT_NE(texts.find("\n" + std::string(kAboutLicencesLabel) + "\n"), std::string::npos) << texts;
  // The notices in lines, as the edit box shows only lines ended by CR LF.
  EXPECT_TRUE(notices.starts_with("Lizenzhinweise\r\n==============\r\n")) << notices;
  EXPECT_NE(notices.find("zlib 1.2.13"), std::string::npos) << notices;
  // The focus starts on OK and comes back to where it was.
  EXPECT_EQ(focusCaption, "OK");
  EXPECT_TRUE(PumpUntil([&] { return Focus() == search; }));
}

TEST_F(KeyboardTest, TabIntoTheListFocusesItsFirstRowAndCtrlASpaceTicksEveryRow) {
  const auto form = Start();
  const HWND list = form->Control(kIdExportList);
  for (int presses = 0; presses < 10 && Focus() != list; ++presses) PressKeys({VK_TAB});
  ASSERT_EQ(Focus(), list);
  EXPECT_EQ(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0);

  PressKeys({VK_CONTROL, 'A'});
  EXPECT_EQ(::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 3);
  PressKeys({VK_SPACE});
  EXPECT_EQ(ListChecks(list), std::vector<bool>(3, true));
  PressKeys({VK_SPACE});
  EXPECT_EQ(ListChecks(list), std::vector<bool>(3, false));
}

}  // namespace
