// The window on a computer that ran the classic desktop app once and runs the Store edition
// now, so that both editions' folders hold sessions: the export lists the sessions of both, and
// the import offers the accounts of both, says which edition each belongs to, and proposes the
// installed (Store) edition's account, whose folder the app shows.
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
#include "ui/import_tab_win.h"
#include "ui/uHaupt.h"

namespace {

using windowtest::Click;
using windowtest::DropOf;
using windowtest::ListRows;
using windowtest::Pump;
using windowtest::PumpUntil;
using windowtest::TDialogAnswer;
using windowtest::Text;
using wintest::PutFile;

class BothEditionsTest : public windowtest::TFormFixture {
protected:
  void SetUp() override {
    TFormFixture::SetUp();
    package = root + "\\Paket.zip";
    const auto run = clitest::RunCli({"export", "-o", package, "--all", "--archived"});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    // From here on the program sees the second computer, and finds its folders as Windows
    // names them rather than by the fixture's override.
    target = temp.Str() + "\\Ziel";
    UseTree(target);
    env.Set("MAPPENZUG_APPDIR", nullptr);
    env.Set("APPDATA", (target + "\\Roaming").c_str());
    env.Set("LOCALAPPDATA", (target + "\\Local").c_str());
    classicRoot = target + "\\Roaming\\Claude\\claude-code-sessions";
    storeRoot = target +
                "\\Local\\Packages\\Claude_pzs8sxrjxfjjc\\LocalCache\\Roaming\\Claude\\"
                "claude-code-sessions";
    // The same login in both: the package's account, with more sessions in the classic folder.
    Local(classicRoot, "local_k1", "Klassisch eins", 1600000000000);
    Local(classicRoot, "local_k2", "Klassisch zwei", 1800000000000);
    Local(storeRoot, "local_s1", "Im Store", 1750000000000);
  }

  // A session's metadata in the account folder acc/org below sessionsRoot, and its transcript.
  void Local(const std::string& sessionsRoot, const std::string& id, const std::string& title,
             std::int64_t lastActivity) const {
    PutFile(sessionsRoot + "\\acc\\org\\" + id + ".json",
            "{\"sessionId\":\"" + id + "\",\"title\":\"" + title +
                "\",\"cwd\":\"C:\\\\Code\\\\app\",\"lastActivityAt\":" +
                std::to_string(lastActivity) + ",\"cliSessionId\":\"t-" + id + "\"}");
    PutFile(target + "\\home\\.claude\\projects\\C--Code-app\\t-" + id + ".jsonl",
            "{\"cwd\":\"C:\\\\Code\\\\app\"}\n");
  }

  static std::vector<std::string> BoxEntries(HWND box) {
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

  std::string package;
  std::string target;
  std::string classicRoot;
  std::string storeRoot;
};

TEST_F(BothEditionsTest, ExportListsBothAndImportProposesTheStoreAccount) {
  const auto form = Open();
  EXPECT_EQ(Titles(*form),
            (std::vector<std::string>{"Klassisch zwei", "Im Store", "Klassisch eins"}));
  EXPECT_EQ(Text(form->Control(kIdExportStatus)), "");

  ::SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({package})), 0);
  Pump();
  ::SendMessageW(form->Control(kIdTabs), TCM_SETCURFOCUS, 1, 0);
  Pump();
  const HWND box = form->Control(kIdAccountBox);
  EXPECT_TRUE(::IsWindowVisible(box));
  EXPECT_EQ(BoxEntries(box),
            (std::vector<std::string>{"Konto acc… / Org org… (2 Sitzungen, klassische App)",
                                      "Konto acc… / Org org… (1 Sitzung, Store-App)"}));
  EXPECT_EQ(::SendMessageW(box, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Text(box), "Konto acc… / Org org… (1 Sitzung, Store-App)");
  EXPECT_EQ(ListRows(form->Control(kIdImportList)).size(), 4u);

  // The import goes into the folder the Store app shows, and the classic one stays as it was.
  const auto answer = TDialogAnswer::Press("Informationen", "OK");
  Click(form->Control(kIdImportButton));
  ASSERT_TRUE(answer->Answered());
  EXPECT_TRUE(PumpUntil([&] { return !form->Busy(); }));
  EXPECT_EQ(answer->Texts().find("Informationen\n4 Sitzungen importiert."), 0u) << answer->Texts();
  EXPECT_TRUE(wintest::Exists(storeRoot + "\\acc\\org\\local_web.json"));
  EXPECT_FALSE(wintest::Exists(classicRoot + "\\acc\\org\\local_web.json"));
  EXPECT_EQ(Text(box), "Konto acc… / Org org… (5 Sitzungen, Store-App)");

  // Back on the export tab after a new scan, the imported sessions are listed with the others.
  ::SendMessageW(form->Control(kIdTabs), TCM_SETCURFOCUS, 0, 0);
  Pump();
  Click(form->Control(kIdReload));
  EXPECT_EQ(Titles(*form).size(), 6u);  // the archived one is hidden
}

// Both folders there but no account in either: what the tabs say names both, not the classic
// folder alone, which the user would find empty and take for the whole story.
TEST_F(BothEditionsTest, WithoutAccountsTheTabsNameBothFolders) {
  wintest::RemoveTree(classicRoot + "\\acc");
  wintest::RemoveTree(storeRoot + "\\acc");
  const auto form = Open();
  EXPECT_EQ(Titles(*form), std::vector<std::string>());
  EXPECT_EQ(Text(form->Control(kIdExportStatus)),
            "Keine Sitzungen in " + classicRoot + " und " + storeRoot + " gefunden.");

  ::SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({package})), 0);
  Pump();
  ::SendMessageW(form->Control(kIdTabs), TCM_SETCURFOCUS, 1, 0);
  Pump();
  EXPECT_FALSE(::IsWindowVisible(form->Control(kIdAccountBox)));
  EXPECT_EQ(Text(form->Control(kIdImpStatus)),
            "Kein Konto-Ordner in " + classicRoot + " und " + storeRoot +
                " gefunden. Claude öffnen, im Code-Tab eine Sitzung starten, dann erneut "
                "versuchen.");
}

}  // namespace
