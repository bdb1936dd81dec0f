// The session lists as users of small Windows tools expect them, with real key presses and
// clicks: the selection stays on the sessions the user chose while the rows change, a click on
// a column's header sorts, typed letters jump to a title, F5 reads the list again and F1 opens
// the guide; the summary counts hidden ticks, and a search that finds nothing says so.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/wide_win.h"
#include "tests/app/cli_run_win.h"
#include "tests/storage/win_util.h"
#include "tests/ui/form_fixture_win.h"
#include "tests/ui/window_driver_win.h"
#include "ui/export_tab_win.h"
#include "ui/guide_dialog_win.h"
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
using windowtest::TDialogAnswer;
using windowtest::Text;
using windowtest::TypeOnKeyboard;

void RemoveFile(const std::string& path) { ::DeleteFileW(ToWide(path).c_str()); }

constexpr const char* kWeb = "Webshop überarbeiten";
constexpr const char* kMaerz = "Bericht März";
constexpr const char* kApril = "Bericht April";
constexpr const char* kNotiz = "Notizen";

class ListKeysTest : public windowtest::TFormFixture {
protected:
  std::unique_ptr<TMainForm> Start() {
    auto form = Open();
    BringToFront(form->Handle());
    return form;
  }
  static void FocusOn(const TMainForm& form, HWND control) {
    ::SendMessageW(form.Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    windowtest::Pump();
  }
  // A click on the row's title, as the user selects a row with the mouse.
  static void ClickRow(HWND list, int row) {
    RECT label{};
    label.left = LVIR_LABEL;
    ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&label));
    const LPARAM at = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(list, WM_LBUTTONUP, 0, at);
    windowtest::Pump();
  }
  static HWND Header(HWND list) {
    return reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  }
  static void ClickHeader(HWND list, int column) {
    RECT item{};
    ::SendMessageW(Header(list), HDM_GETITEMRECT, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    ::PostMessageW(Header(list), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(Header(list), WM_LBUTTONUP, 0, at);
    windowtest::Pump();
  }
  // The header's sort arrow of each column: 1 up, -1 down, 0 none.
  static std::vector<int> Arrows(HWND list) {
    std::vector<int> arrows;
    const int count = static_cast<int>(::SendMessageW(Header(list), HDM_GETITEMCOUNT, 0, 0));
    for (int column = 0; column < count; ++column) {
      HDITEMW item{};
      item.mask = HDI_FORMAT;
      ::SendMessageW(Header(list), HDM_GETITEMW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
      arrows.push_back((item.fmt & HDF_SORTUP) ? 1 : (item.fmt & HDF_SORTDOWN) ? -1 : 0);
    }
    return arrows;
  }
  static std::vector<int> RowsIn(HWND list, UINT state) {
    std::vector<int> rows;
    for (int row = -1; (row = static_cast<int>(::SendMessageW(
                            list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), state))) >= 0;)
      rows.push_back(row);
    return rows;
  }
  static std::vector<std::string> Column(HWND list, std::size_t column) {
    std::vector<std::string> texts;
    for (const auto& row : ListRows(list)) texts.push_back(row[column]);
    return texts;
  }
};

// Regression: the selection stayed on the row numbers, so after typing "Bericht" the row that
// now showed "Bericht März" was selected, and Space ticked a session the user never chose.
TEST_F(ListKeysTest, SelectionAndFocusFollowTheSessions) {
  const auto form = Start();
  const HWND list = form->Control(kIdExportList);
  const HWND search = form->Control(kIdSearch);
  ASSERT_EQ(Titles(*form), (std::vector<std::string>{kWeb, kMaerz, kNotiz}));
  ClickRow(list, 0);
  ASSERT_EQ(RowsIn(list, LVNI_SELECTED), std::vector<int>{0});

  // Filtered out: deselected, and not selected again when it comes back.
  FocusOn(*form, search);
  TypeOnKeyboard("Bericht");
  ASSERT_EQ(Titles(*form), (std::vector<std::string>{kMaerz}));
  EXPECT_EQ(RowsIn(list, LVNI_SELECTED), std::vector<int>{});
  EXPECT_EQ(RowsIn(list, LVNI_FOCUSED), std::vector<int>{});
  windowtest::TypeText(search, "");
  ASSERT_EQ(Titles(*form).size(), 3u);
  EXPECT_EQ(RowsIn(list, LVNI_SELECTED), std::vector<int>{});

  // "Archivierte zeigen" moves "Notizen" a row down: selection and focus go with it, and Space
  // ticks it.
  ClickRow(list, 2);
  PressKeys({VK_MENU, 'R'});
  ASSERT_EQ(Titles(*form), (std::vector<std::string>{kWeb, kMaerz, kApril, kNotiz}));
  EXPECT_EQ(RowsIn(list, LVNI_SELECTED), std::vector<int>{3});
  EXPECT_EQ(RowsIn(list, LVNI_FOCUSED), std::vector<int>{3});
  FocusOn(*form, list);
  PressKeys({VK_SPACE});
  EXPECT_EQ(ListChecks(list), (std::vector<bool>{false, false, false, true}));
}

TEST_F(ListKeysTest, AHeaderClickSortsAndTheNextTheOtherWay) {
  const auto form = Start();
  const HWND list = form->Control(kIdExportList);
  // At first newest first, as the arrow on "Zuletzt aktiv" says.
  EXPECT_EQ(Arrows(list), (std::vector<int>{0, 0, -1, 0, 0}));
  ClickRow(list, 0);  // Webshop

  ClickHeader(list, 0);
  EXPECT_EQ(Titles(*form), (std::vector<std::string>{kMaerz, kNotiz, kWeb}));
  EXPECT_EQ(Arrows(list), (std::vector<int>{1, 0, 0, 0, 0}));
  EXPECT_EQ(RowsIn(list, LVNI_SELECTED), std::vector<int>{2});
  ClickHeader(list, 0);
  EXPECT_EQ(Titles(*form), (std::vector<std::string>{kWeb, kNotiz, kMaerz}));
  EXPECT_EQ(Arrows(list), (std::vector<int>{-1, 0, 0, 0, 0}));
  EXPECT_EQ(RowsIn(list, LVNI_SELECTED), std::vector<int>{0});
  ClickHeader(list, 2);
  EXPECT_EQ(Titles(*form), (std::vector<std::string>{kWeb, kMaerz, kNotiz}));
  ClickHeader(list, 2);
  EXPECT_EQ(Titles(*form), (std::vector<std::string>{kNotiz, kMaerz, kWeb}));
  EXPECT_EQ(Arrows(list), (std::vector<int>{0, 0, 1, 0, 0}));

  // The import list too.
  const std::string package = root + "\\Paket.zip";
  ASSERT_EQ(clitest::RunCli({"export", "-o", package, "--all", "--archived"}).exitCode, 0u);
  form->OpenPackage(package);
  PressKeys({VK_CONTROL, VK_TAB});
  const HWND imports = form->Control(kIdImportList);
  ASSERT_EQ(Column(imports, 0), (std::vector<std::string>{kWeb, kMaerz, kApril, kNotiz}));
  EXPECT_EQ(Arrows(imports), (std::vector<int>{0, 0, 0}));
  ClickHeader(imports, 0);
  EXPECT_EQ(Column(imports, 0), (std::vector<std::string>{kApril, kMaerz, kNotiz, kWeb}));
  EXPECT_EQ(Arrows(imports), (std::vector<int>{1, 0, 0}));
  ClickHeader(imports, 0);
  EXPECT_EQ(Column(imports, 0), (std::vector<std::string>{kWeb, kNotiz, kMaerz, kApril}));
  EXPECT_EQ(Arrows(imports), (std::vector<int>{-1, 0, 0}));
}

TEST_F(ListKeysTest, TypingATitlesFirstLettersGoesToItsRow) {
  const auto form = Start();
  const HWND list = form->Control(kIdExportList);
  FocusOn(*form, list);
  ASSERT_EQ(RowsIn(list, LVNI_FOCUSED), std::vector<int>{0});
  TypeOnKeyboard("no");
  EXPECT_EQ(RowsIn(list, LVNI_FOCUSED), std::vector<int>{2});
  EXPECT_EQ(RowsIn(list, LVNI_SELECTED), std::vector<int>{2});
  // Letters go to the list's search, not to its ticks.
  EXPECT_EQ(ListChecks(list), (std::vector<bool>{false, false, false}));
}

TEST_F(ListKeysTest, F5ReadsTheListAgain) {
  const auto form = Start();
  const HWND list = form->Control(kIdExportList);
  FocusOn(*form, list);
  PressKeys({VK_SPACE});  // Webshop ticked
  Session("local_neu", "Neue Sitzung", "C:\\\\Neu", 1740000000000, false);
  PressKeys({VK_F5});
  EXPECT_EQ(Titles(*form), (std::vector<std::string>{"Neue Sitzung", kWeb, kMaerz, kNotiz}));
  EXPECT_EQ(ListChecks(list), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(Focus(), list);

  // The import tab reads its preview again: a session deleted here meanwhile is new again.
  const std::string package = root + "\\Paket.zip";
  ASSERT_EQ(clitest::RunCli({"export", "-o", package, "--all"}).exitCode, 0u);
  form->OpenPackage(package);
  PressKeys({VK_CONTROL, VK_TAB});
  const HWND imports = form->Control(kIdImportList);
  ASSERT_EQ(Column(imports, 0), (std::vector<std::string>{"Neue Sitzung", kWeb, kMaerz, kNotiz}));
  const std::vector<std::string> before = Column(imports, 2);
  ASSERT_EQ(before[3], before[0]);
  RemoveFile(root + "\\app\\claude-code-sessions\\acc\\org\\local_notiz.json");
  PressKeys({VK_F5});
  const std::vector<std::string> after = Column(imports, 2);
  EXPECT_EQ(after[0], before[0]);
  // New again, and not ticked: the ticks of a package stay as the user left them.
  EXPECT_EQ(after[3], "neu, wird nicht importiert");
}

TEST_F(ListKeysTest, F1OpensTheGuideBesideTheProgramElseTheOneBuiltIn) {
  const auto form = Start();
  const HWND search = form->Control(kIdSearch);
  const std::string guide = GuideFileBesideProgram();
  ASSERT_FALSE(wintest::Exists(guide)) << guide;
  {
    const DWORD windowThread = ::GetCurrentThreadId();
    std::string guideText;
    auto box = TDialogAnswer::Press(std::string(kGuideCaption), "OK", [&] {
      guideText =
          Text(::GetDlgItem(windowtest::GuiThreadInfo(windowThread).hwndActive, IDC_GUIDE_TEXT));
    });
    PressKeys({VK_F1});
    ASSERT_TRUE(box->Answered());
    // The guide in lines, as the edit box shows only lines ended by CR LF.
    EXPECT_TRUE(guideText.starts_with("Mappenzug – Claude-Sitzungen umziehen\r\n==="))
        << guideText.substr(0, 200);
    EXPECT_TRUE(windowtest::PumpUntil([&] { return Focus() == search; }));
    EXPECT_TRUE(opened.empty());
  }
  // Beside the program it opens in the user's program for texts (here: the test's seam).
  wintest::PutFile(guide, "Anleitung");
  struct TRemove {
    std::string File;
    ~TRemove() { RemoveFile(File); }
  } remove{guide};
  PressKeys({VK_F1});
  EXPECT_EQ(opened, std::vector<std::string>{guide});
}

// Regression: a ticked archived session hidden by "Archivierte zeigen" was counted without a
// sign that it is not in the list.
TEST_F(ListKeysTest, TheSummarySaysHowManyTicksAreHidden) {
  const auto form = Start();
  const HWND list = form->Control(kIdExportList);
  const HWND summary = form->Control(kIdExportSummary);
  PressKeys({VK_MENU, 'R'});
  ASSERT_EQ(Titles(*form)[2], kApril);
  ClickRow(list, 2);
  FocusOn(*form, list);
  PressKeys({VK_SPACE});
  const std::string shown = Text(summary);
  EXPECT_TRUE(shown.starts_with("1 Sitzung, ")) << shown;
  EXPECT_EQ(shown.find("ausgeblendet"), std::string::npos) << shown;
  PressKeys({VK_MENU, 'R'});
  EXPECT_EQ(Text(summary), shown + ", davon 1 ausgeblendet");
}

// Regression: only A-Z were folded, so "über" did not find "Webshop überarbeiten" when typed
// "ÜBER"; and an empty list said nothing.
TEST_F(ListKeysTest, SearchIgnoresTheCaseOfUmlautsAndSaysWhenNothingMatches) {
  const auto form = Start();
  const HWND search = form->Control(kIdSearch);
  const HWND status = form->Control(kIdExportStatus);
  TypeOnKeyboard("ÜBER");
  EXPECT_EQ(Titles(*form), std::vector<std::string>{kWeb});
  EXPECT_EQ(Text(status), "");
  TypeOnKeyboard("xyz");
  EXPECT_EQ(Titles(*form), std::vector<std::string>{});
  EXPECT_EQ(Text(status), "Keine Sitzung passt zu „ÜBERxyz“.");
  windowtest::TypeText(search, "");
  EXPECT_EQ(Titles(*form).size(), 3u);
  EXPECT_EQ(Text(status), "");
}

}  // namespace
