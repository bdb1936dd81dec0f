// The window as a screen reader and a keyboard user meet it: the names the accessibility
// interface reads for the lists, fields and buttons, the access keys of the labels that name
// them, the backup folder in the import tab's status line, and the rule editor's text lying
// exactly over the cell's text at every DPI.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "storage/local/locations.h"
#include "system/wide_win.h"
#include "tests/app/cli_run_win.h"
#include "tests/ui/form_fixture_win.h"
#include "tests/ui/window_driver_win.h"
#include "ui/export_tab_win.h"
#include "ui/import_tab_win.h"
#include "ui/relink_tab_win.h"
#include "ui/resource_ids.h"
#include "ui/uHaupt.h"
#include "view/window_texts.h"

namespace {

using windowtest::BringToFront;
using windowtest::Click;
using windowtest::DropOf;
using windowtest::Focus;
using windowtest::PressKeys;
using windowtest::Pump;
using windowtest::Text;

// The name the accessibility interface gives the window's client object, as screen readers
// ask for it; "(none)" when there is no object.
std::string AccessibleNameOf(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))) ||
      !object)
    return "(none)";
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT result = object->get_accName(self, &name);
  std::string text = SUCCEEDED(result) && name ? FromWide(name) : "";
  ::SysFreeString(name);
  object->Release();
  return text;
}

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return FromWide(name);
}

class AccessibilityTest : public windowtest::TFormFixture {
protected:
  void SetUp() override {
    TFormFixture::SetUp();
    package = root + "\\Paket.zip";
    const auto run = clitest::RunCli({"export", "-o", package, "--all", "--archived"});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    // A second account, so that the account bar shows.
    wintest::MakeFolder(root + "\\app\\claude-code-sessions\\acc2\\org2");
  }

  std::unique_ptr<TMainForm> OpenWithPackage() {
    auto form = Open();
    ::SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({package})), 0);
    Pump();
    return form;
  }
  static void ShowTab(const TMainForm& form, int tab) {
    ::SendMessageW(form.Control(kIdTabs), TCM_SETCURFOCUS, tab, 0);
    Pump();
  }

  std::string package;
};

// UI automation finds a control by its id, so the window and its tabs, which each declare
// their own ids, never give two controls the same one.
TEST_F(AccessibilityTest, EveryControlOfTheWindowHasAnIdOfItsOwn) {
  const auto form = OpenWithPackage();
  // Ours run from kIdTabs up; the parts of common controls (a drop-down's edit: 1001) lie above.
  std::map<int, int> seen;
  ::EnumChildWindows(
      form->Handle(),
      [](HWND control, LPARAM data) {
        const int id = ::GetDlgCtrlID(control);
        if (id >= kIdTabs && id < 1000) ++(*reinterpret_cast<std::map<int, int>*>(data))[id];
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_GE(seen.size(), 50u);
  for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << "id " << id;
}

// Windows names a control that has no caption of its own (an edit, a drop-down box, a list) by
// the label just before it among its siblings; each such control has one, shown, and saying
// what it is.
TEST_F(AccessibilityTest, EveryListAndFieldIsNamedByTheLabelJustBeforeIt) {
  const auto form = OpenWithPackage();
  struct Row {
    TControlId control;
    std::string_view label;
    int tab;
  };
  const Row rows[] = {
      {kIdSearch, kSearchLabel, 0},         {kIdExportList, kExportListLabel, 0},
      {kIdAccountBox, kAccountLabel, 1},    {kIdImportList, kImportListLabel, 1},
      {kIdRelinkFrom, kRelinkFromLabel, 2}, {kIdRelinkTo, kRelinkToLabel, 2},
      {kIdRelinkList, kRelinkListLabel, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.label));
    ShowTab(*form, row.tab);
    const HWND control = form->Control(row.control);
    const HWND label = ::GetWindow(control, GW_HWNDPREV);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ClassOf(label), "Static");
    EXPECT_TRUE(::IsWindowVisible(label));
    EXPECT_EQ(Text(label), row.label);
    // What a screen reader reads for the label itself.
    EXPECT_EQ(AccessibleNameOf(label), WithoutAccessMark(row.label));
    // Above the control or on its left, where the eye looks for it.
    RECT labelRect{};
    RECT controlRect{};
    ::GetWindowRect(label, &labelRect);
    ::GetWindowRect(control, &controlRect);
    EXPECT_TRUE(labelRect.bottom <= controlRect.top + 2 || labelRect.right <= controlRect.left)
        << labelRect.left << "," << labelRect.top << " / " << controlRect.left << ","
        << controlRect.top;
  }
}

// What the accessibility interface under Wine reads itself: a list by its window text, an edit
// by the label before it, a button by its caption.
TEST_F(AccessibilityTest, TheAccessibilityInterfaceNamesListsFieldsAndButtons) {
  const auto form = OpenWithPackage();
  EXPECT_EQ(AccessibleNameOf(form->Control(kIdExportList)), "Lokale Sitzungen");
  EXPECT_EQ(AccessibleNameOf(form->Control(kIdImportList)), "Sitzungen in der Export-Datei");
  EXPECT_EQ(AccessibleNameOf(form->Control(kIdRelinkList)), "Sitzungen, die umgehängt werden");
  EXPECT_EQ(AccessibleName(AccessibleNameOf(form->Control(kIdSearch))), "Suchen");
  EXPECT_EQ(AccessibleName(AccessibleNameOf(form->Control(kIdRelinkTo))), "Neuer Ordner");
  // The two buttons that choose a folder say which one.
  EXPECT_EQ(AccessibleNameOf(form->Control(kIdRelinkFromBrowse)), "Alten Ordner wählen …");
  EXPECT_EQ(AccessibleNameOf(form->Control(kIdRelinkToBrowse)), "Neuen Ordner wählen …");
}

// Each new label's key focuses the control it names.
TEST_F(AccessibilityTest, TheLabelsKeysFocusTheSearchBoxAndTheLists) {
  const auto form = OpenWithPackage();
  BringToFront(form->Handle());
  PressKeys({VK_MENU, 'L'});
  EXPECT_EQ(Focus(), form->Control(kIdExportList));
  PressKeys({VK_MENU, 'S'});
  EXPECT_EQ(Focus(), form->Control(kIdSearch));
  PressKeys({VK_CONTROL, VK_TAB});
  PressKeys({VK_MENU, 'S'});
  EXPECT_EQ(Focus(), form->Control(kIdImportList));
  PressKeys({VK_CONTROL, VK_TAB});
  PressKeys({VK_MENU, 'S'});
  EXPECT_EQ(Focus(), form->Control(kIdRelinkList));
}

// The backup folder is no secret of the mouse: the status line says it while overwriting is
// ticked, also after an import.
TEST_F(AccessibilityTest, TheStatusLineNamesTheBackupFolderWhileOverwritingIsTicked) {
  const auto form = OpenWithPackage();
  ShowTab(*form, 1);
  const HWND status = form->Control(kIdImpStatus);
  const std::string backups =
      "Alte Dateien werden vorher in " + TLocations::Current().BackupsDir() + " gesichert.";
  EXPECT_EQ(Text(status), "");
  Click(form->Control(kIdOverwrite));
  EXPECT_EQ(Text(status), backups);
  Click(form->Control(kIdOverwrite));
  EXPECT_EQ(Text(status), "");
  Click(form->Control(kIdOverwrite));
  // Choosing another account keeps it.
  ::SendMessageW(form->Control(kIdAccountBox), CB_SETCURSEL, 1, 0);
  ::SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(kIdAccountBox, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(form->Control(kIdAccountBox)));
  EXPECT_EQ(Text(status), backups);
}

// --- The rule editor over its cell ------------------------------------------------------------

// Where the text drawn in a window's client area begins: the first column and row, inside area
// (client pixels), whose colour differs from the background at the point given.
struct TInk {
  int Left = -1;
  int Top = -1;
};

TInk InkStart(HWND window, const RECT& area, POINT background) {
  RECT client{};
  ::GetClientRect(window, &client);
  const HDC screen = ::GetDC(window);
  const HDC memory = ::CreateCompatibleDC(screen);
  const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  const HGDIOBJ previous = ::SelectObject(memory, bitmap);
  ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
                 PRF_CLIENT | PRF_ERASEBKGND);
  const COLORREF paper = ::GetPixel(memory, background.x, background.y);
  TInk ink;
  for (int x = area.left; x < area.right && ink.Left < 0; ++x)
    for (int y = area.top; y < area.bottom; ++y)
      if (::GetPixel(memory, x, y) != paper) {
        ink.Left = x;
        break;
      }
  for (int y = area.top; y < area.bottom && ink.Top < 0; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (::GetPixel(memory, x, y) != paper) {
        ink.Top = y;
        break;
      }
  ::SelectObject(memory, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(window, screen);
  return ink;
}

TEST_F(AccessibilityTest, TheRuleEditorsTextLiesExactlyOverTheCellsTextAtEveryDpi) {
  const auto form = OpenWithPackage();
  ShowTab(*form, 1);
  const HWND list = form->Control(kIdRules);
  const HWND editor = form->Control(kIdRuleEditor);
  for (const int dpi : {96, 120, 144}) {
    RECT window{};
    ::GetWindowRect(form->Handle(), &window);
    ::SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&window));
    Pump();
    for (const int column : {0, 1}) {
      SCOPED_TRACE(std::to_string(dpi) + " DPI, column " + std::to_string(column));
      // The cell as the list reports it; the first column's begins right of the row's image.
      RECT cell{};
      cell.top = column;
      cell.left = LVIR_LABEL;
      ::SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
      // A click picks the cell; the editor then shows its text, nothing of it selected.
      const LPARAM middle = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
      ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, middle);
      ::SendMessageW(list, WM_LBUTTONUP, 0, middle);
      Pump();
      ASSERT_EQ(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
      ::SendMessageW(editor, EM_SETSEL, 0, 0);
      // Inside the grid lines, away from the text's far end.
      const RECT inCell{cell.left + 2, cell.top + 1, cell.right - 3, cell.bottom - 2};
      const TInk cellInk = InkStart(list, inCell, {cell.right - 4, (cell.top + cell.bottom) / 2});
      RECT edit{};
      ::GetClientRect(editor, &edit);
      const TInk editInk = InkStart(editor, edit, {edit.right - 2, edit.bottom / 2});
      ASSERT_GE(cellInk.Left, 0);
      ASSERT_GE(editInk.Left, 0);
      POINT editText{editInk.Left, editInk.Top};
      ::MapWindowPoints(editor, list, &editText, 1);
      EXPECT_EQ(editText.x, cellInk.Left);
      EXPECT_EQ(editText.y, cellInk.Top);
    }
  }
}

}  // namespace
