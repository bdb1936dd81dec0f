// The window in-process under Wine: created on a fixture tree and used as a user would, with
// what the user sees read back from the real controls and the real dialogs answered.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "base/zip_read.h"
#include "storage/files/file_stream.h"
#include "storage/package/package_reader.h"
#include "system/handle_win.h"
#include "system/wide_win.h"
#include "tests/app/cli_run_win.h"
#include "tests/storage/win_util.h"
#include "tests/support/test_helpers.h"
#include "tests/ui/form_fixture_win.h"
#include "tests/ui/window_driver_win.h"
#include "ui/export_tab_win.h"
#include "ui/import_tab_win.h"
#include "ui/uHaupt.h"
#include "view/layout.h"

namespace {

using windowtest::Click;
using windowtest::ListChecks;
using windowtest::ListRows;
using windowtest::Pump;
using windowtest::PumpUntil;
using windowtest::TDialogAnswer;
using windowtest::Text;
using windowtest::TickRowByKey;
using windowtest::TypeText;
using wintest::PutFile;

using MainFormTest = windowtest::TFormFixture;
using windowtest::DropOf;

TEST_F(MainFormTest, ListsTheSessionsWithTheirColumns) {
  const auto form = Open();
  EXPECT_EQ(Text(form->Handle()), "Mappenzug – Claude-Sitzungen exportieren und importieren");
  const auto rows = ListRows(form->Control(kIdExportList));
  ASSERT_EQ(rows.size(), 3u);  // the archived session is hidden
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Webshop überarbeiten", "webshop",
                                               "27.10.2024 04:33", rows[0][3], ""}));
  EXPECT_EQ(Titles(*form),
            (std::vector<std::string>{"Webshop überarbeiten", "Bericht März", "Notizen"}));
  EXPECT_EQ(Text(form->Control(kIdExportSummary)), "Nichts ausgewählt");
  EXPECT_EQ(Text(form->Control(kIdExportStatus)), "");
  EXPECT_EQ(ListChecks(form->Control(kIdExportList)), (std::vector<bool>{false, false, false}));
}

TEST_F(MainFormTest, FilterAndTicksWithHiddenTickedSessionsCountedAndExported) {
  const auto form = Open();
  const HWND list = form->Control(kIdExportList);
  Click(form->Control(kIdShowArchived));
  ASSERT_EQ(Titles(*form).size(), 4u);
  TickRowByKey(list, 2);  // Bericht April, archived
  TypeText(form->Control(kIdSearch), "  BERICHT ");
  EXPECT_EQ(Titles(*form), (std::vector<std::string>{"Bericht März", "Bericht April"}));
  TickRowByKey(list, 0);  // Bericht März
  EXPECT_EQ(ListChecks(list), (std::vector<bool>{true, true}));
  Click(form->Control(kIdShowArchived));
  EXPECT_EQ(Titles(*form), (std::vector<std::string>{"Bericht März"}));
  // The hidden archived session still counts.
  EXPECT_TRUE(Text(form->Control(kIdExportSummary)).starts_with("2 Sitzungen, "));
  TypeText(form->Control(kIdSearch), "");
  EXPECT_EQ(ListChecks(list), (std::vector<bool>{false, true, false}));

  const std::string target = root + "\\home\\Downloads\\Paket.zip";
  {
    const auto save = TDialogAnswer::SaveAs(target);
    Click(form->Control(kIdExportButton));
    ASSERT_TRUE(save->Answered());
  }
  ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
  EXPECT_EQ(Text(form->Control(kIdExportStatus)), "2 Sitzungen exportiert: " + target);
  EXPECT_EQ(shown, (std::vector<std::string>{target}));
  const auto entries = Entries(target);
  EXPECT_TRUE(entries.contains("sessions/local_maerz.json"));
  EXPECT_TRUE(entries.contains("sessions/local_april.json"));
  EXPECT_FALSE(entries.contains("sessions/local_web.json"));

  // The same package as the command line writes for the same sessions.
  const std::string cliTarget = root + "\\cli.zip";
  const auto run =
      clitest::RunCli({"export", "-o", cliTarget, "--id", "local_april", "--id", "local_maerz"});
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(Entries(target), Entries(cliTarget));
}

TEST_F(MainFormTest, AllAndNoneWithAFilter) {
  const auto form = Open();
  const HWND list = form->Control(kIdExportList);
  TickRowByKey(list, 2);  // Notizen
  TypeText(form->Control(kIdSearch), "bericht");
  Click(form->Control(kIdTickAll));
  EXPECT_EQ(ListChecks(list), (std::vector<bool>{true}));
  TypeText(form->Control(kIdSearch), "");
  // "Alle" ticked only the listed row; Notizen kept its tick.
  EXPECT_EQ(ListChecks(list), (std::vector<bool>{false, true, true}));
  TypeText(form->Control(kIdSearch), "web");
  Click(form->Control(kIdTickNone));
  TypeText(form->Control(kIdSearch), "");
  // "Keine" unticked the hidden ones too.
  EXPECT_EQ(ListChecks(list), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(Text(form->Control(kIdExportSummary)), "Nichts ausgewählt");
}

TEST_F(MainFormTest, RescanKeepsTicks) {
  const auto form = Open();
  const HWND list = form->Control(kIdExportList);
  TickRowByKey(list, 1);  // Bericht März
  Session("local_neu", "Ganz neu", "C:\\\\Neu", 1740000000000, false);
  Click(form->Control(kIdReload));
  EXPECT_EQ(Titles(*form), (std::vector<std::string>{"Ganz neu", "Webshop überarbeiten",
                                                     "Bericht März", "Notizen"}));
  EXPECT_EQ(ListChecks(list), (std::vector<bool>{false, false, true, false}));
  EXPECT_TRUE(Text(form->Control(kIdExportSummary)).starts_with("1 Sitzung, "));
}

TEST_F(MainFormTest, NothingTickedAsksFirst) {
  const auto form = Open();
  const auto info = TDialogAnswer::Press("Informationen", "OK");
  Click(form->Control(kIdExportButton));
  ASSERT_TRUE(info->Answered());
  EXPECT_NE(info->Texts().find("Bitte zuerst Sitzungen anhaken."), std::string::npos)
      << info->Texts();
  EXPECT_FALSE(form->Busy());
}

// Enter anywhere on the export tab presses "Exportieren …", through the dialog keys of the
// window's message loop.
TEST_F(MainFormTest, EnterPressesTheDefaultButton) {
  const auto form = Open();
  ::SetFocus(form->Control(kIdSearch));
  const auto info = TDialogAnswer::Press("Informationen", "OK");
  windowtest::PressKey(form->Control(kIdSearch), VK_RETURN);
  ASSERT_TRUE(info->Answered());
  EXPECT_NE(info->Texts().find("Bitte zuerst Sitzungen anhaken."), std::string::npos);
}

TEST_F(MainFormTest, BusyDuringAnExportAndEnabledAfterAFailedOne) {
  const std::string other = root + "\\anderes.zip";
  ASSERT_EQ(clitest::RunCli({"export", "-o", other, "--id", "local_maerz"}).exitCode, 0u);
  const auto form = Open();
  const HWND list = form->Control(kIdExportList);
  TickRowByKey(list, 0);
  const std::string target = root + "\\home\\Downloads\\Paket.zip";
  PutFile(target, "das Paket von gestern");
  // Held without sharing, the transcript cannot be read: the export fails.
  TFileHandle locker(
      ::CreateFileW(wintest::Long(root + "\\home\\.claude\\projects\\k\\t-local_web.jsonl").c_str(),
                    GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(locker.Valid());
  // Waiting before the job starts: its end may be handled by any later pump of messages.
  const auto error = TDialogAnswer::Press("Fehler", "OK");
  {
    const auto save = TDialogAnswer::SaveAs(target);
    const auto replace = TDialogAnswer::Press("", "Ja");  // Wine asks before replacing
    // Clicked without handling queued messages afterwards: the job's end waits.
    ::SendMessageW(form->Control(kIdExportButton), BM_CLICK, 0, 0);
    ASSERT_TRUE(save->Answered());
  }
  // Started, and its end not yet handled: the button is off, the cursor shows work in the
  // background, and neither a drop nor a rescan does anything.
  ASSERT_TRUE(form->Busy());
  EXPECT_FALSE(::IsWindowEnabled(form->Control(kIdExportButton)));
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_APPSTARTING));
  ::SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({other})), 0);
  EXPECT_EQ(form->PackageFile(), "");
  Session("local_neu", "Ganz neu", "C:\\\\Neu", 1740000000000, false);
  ::SendMessageW(form->Control(kIdReload), BM_CLICK, 0, 0);
  EXPECT_EQ(Titles(*form).size(), 3u);

  ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
  ASSERT_TRUE(error->Answered());
  EXPECT_NE(error->Texts().find("Export fehlgeschlagen: Datei "), std::string::npos)
      << error->Texts();
  EXPECT_TRUE(::IsWindowEnabled(form->Control(kIdExportButton)));
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(Text(form->Control(kIdExportStatus)), "");
  EXPECT_EQ(wintest::GetFile(target), "das Paket von gestern");
  EXPECT_TRUE(shown.empty());
}

TEST_F(MainFormTest, ScaleFollowsTheDpi) {
  const auto form = Open();
  struct Row {
    int dpi;
    int buttonWidth;  // "Exportieren …" is 120 wide at 96 DPI
  };
  for (const Row row : {Row{96, 120}, Row{120, 150}, Row{144, 180}}) {
    RECT window{};
    ::GetWindowRect(form->Handle(), &window);
    ::SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(row.dpi, row.dpi),
                   reinterpret_cast<LPARAM>(&window));
    EXPECT_EQ(form->Dpi(), row.dpi);
    RECT button{};
    ::GetWindowRect(form->Control(kIdExportButton), &button);
    EXPECT_EQ(button.right - button.left, row.buttonWidth) << row.dpi;
    MINMAXINFO limits{};
    ::SendMessageW(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, Scale(760, row.dpi)) << row.dpi;
  }
}

}  // namespace

namespace {

class OpeningTest : public MainFormTest {
protected:
  void SetUp() override {
    MainFormTest::SetUp();
    package = root + "\\Paket.ZIP";
    const auto run = clitest::RunCli({"export", "-o", package, "--all", "--archived"});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    PutFile(root + "\\notiz.txt", "kein Paket");
  }
  std::string package;
};

TEST_F(OpeningTest, FromTheCommandLine) {
  wchar_t previous[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(::SetCurrentDirectoryW(ToWide(root).c_str()));
  struct Row {
    const char* name;
    std::vector<std::string> args;
    bool opens;
  };
  const Row rows[] = {
      {"relative name, extension in capitals", {"Paket.ZIP", "weiteres.zip"}, true},
      {"another extension after .zip", {"Paket.ZIP.bak"}, false},
      {"missing file", {"fehlt.zip"}, false},
      {"no argument", {}, false},
  };
  for (const auto& row : rows) {
    const auto form = Open();
    form->OpenFromCommandLine(row.args);
    EXPECT_EQ(form->PackageFile(), row.opens ? package : "") << row.name;
    const bool hintShown =
        (::GetWindowLongW(form->Control(kIdDropHint), GWL_STYLE) & WS_VISIBLE) != 0;
    EXPECT_EQ(hintShown, !row.opens) << row.name;
    if (row.opens) {
      EXPECT_TRUE(
          Text(form->Control(kIdImpInfo)).starts_with("Paket.ZIP: 4 Sitzungen von Windows ("))
          << Text(form->Control(kIdImpInfo));
    }
  }
  ::SetCurrentDirectoryW(previous);
}

// Regression: exporting over the package the import tab holds open failed at the end with the
// system's "used by another process".
TEST_F(OpeningTest, ExportOverTheOpenPackageSaysItIsOpen) {
  const auto form = Open();
  form->OpenFromCommandLine({package});
  ASSERT_EQ(form->PackageFile(), package);
  const std::string before = wintest::GetFile(package);
  TickRowByKey(form->Control(kIdExportList), 0);
  const std::string sameInOtherCase = root + "\\paket.zip";
  const auto save = TDialogAnswer::SaveAs(sameInOtherCase);
  // The save dialog first asks whether to replace the file that is there (in Wine's language).
  const auto replace = TDialogAnswer::Press("", "Ja");
  const auto replaceEnglish = TDialogAnswer::Press("", "Yes");
  const auto warning = TDialogAnswer::Press("Warnung", "OK");
  ::SendMessageW(form->Control(kIdExportButton), BM_CLICK, 0, 0);
  ASSERT_TRUE(save->Answered());
  ASSERT_TRUE(warning->Answered());
  EXPECT_EQ(warning->Texts(), "Warnung\n" + sameInOtherCase +
                                  " ist in Mappenzug zum Importieren geöffnet und kann nicht "
                                  "überschrieben werden. Bitte einen anderen Namen wählen.\nOK");
  EXPECT_FALSE(form->Busy());
  EXPECT_EQ(wintest::GetFile(package), before);
}

TEST_F(OpeningTest, ByDropOnlyTheFirstFileAndTheExportTabStaysInFront) {
  const auto form = Open();
  ::SendMessageW(
      form->Handle(), WM_DROPFILES,
      reinterpret_cast<WPARAM>(DropOf({package, root + "\\notiz.txt", root + "\\x.zip"})), 0);
  EXPECT_EQ(form->PackageFile(), package);
  EXPECT_EQ(::SendMessageW(form->Control(kIdTabs), TCM_GETCURSEL, 0, 0), 0);

  // A file that is no package: its message, and the open package stays.
  const auto error = TDialogAnswer::Press("Fehler", "OK");
  ::SendMessageW(form->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(DropOf({root + "\\notiz.txt"})), 0);
  ASSERT_TRUE(error->Answered());
  EXPECT_EQ(error->Texts(),
            "Fehler\n" + root + "\\notiz.txt ist keine ZIP-Datei oder unvollständig.\nOK");
  EXPECT_EQ(form->PackageFile(), package);
}

// Closing while a job runs asks; the window then stays, or closes once the job has ended. Either
// way the job ends as it would have: no half-written package.
TEST_F(MainFormTest, ClosingDuringAJobAsks) {
  // The question changes once the job has ended: Webshop's transcript is long enough (random
  // text, on one processor) that the job still runs when the question is answered.
  DWORD_PTR processors = 0, systemProcessors = 0;
  ::GetProcessAffinityMask(::GetCurrentProcess(), &processors, &systemProcessors);
  ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), 1));
  struct TRestore {
    DWORD_PTR Mask;
    ~TRestore() { ::SetProcessAffinityMask(::GetCurrentProcess(), Mask); }
  } restore{processors};
  {
    std::mt19937 random(7);
    std::string block;
    while (block.size() < (1u << 20)) {
      block += "{\"t\":\"";
      for (int i = 0; i < 200; ++i) block += static_cast<char>('a' + random() % 26);
      block += "\"}\n";
    }
    std::string text = "{\"cwd\":\"C:\\\\Code\\\\webshop\"}\n";
    for (int i = 0; i < 96; ++i) text += block;
    PutFile(root + "\\home\\.claude\\projects\\k\\t-local_web.jsonl", text);
  }
  for (const std::string answer : {"Offen lassen", "Schließen, sobald fertig"}) {
    const auto form = Open();
    TickRowByKey(form->Control(kIdExportList), 0);
    const std::string target = root + "\\home\\Downloads\\Paket.zip";
    ::DeleteFileW(wintest::Long(target).c_str());
    {
      const auto save = TDialogAnswer::SaveAs(target);
      ::SendMessageW(form->Control(kIdExportButton), BM_CLICK, 0, 0);
      ASSERT_TRUE(save->Answered());
    }
    ASSERT_TRUE(form->Busy()) << "the job's end has not been handled yet";
    const auto question = TDialogAnswer::Press("Warnung", answer);
    ::SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(question->Answered()) << answer;
    EXPECT_NE(question->Texts().find("Mappenzug arbeitet noch."), std::string::npos);
    // Regression: the answer that keeps the window open read "Abbrechen", as if it stopped the job.
    EXPECT_NE(question->Texts().find(
                  "„Offen lassen“: Das Fenster bleibt offen, die Arbeit läuft weiter."),
              std::string::npos);
    if (answer == "Offen lassen") {
      ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
      EXPECT_NE(form->Handle(), nullptr);
      EXPECT_EQ(Text(form->Control(kIdExportStatus)), "1 Sitzung exportiert: " + target);
    } else {
      ASSERT_TRUE(PumpUntil([&] { return form->Handle() == nullptr; })) << "still open";
    }
    EXPECT_TRUE(TImportPackage::Open(target)->HasEntry("sessions/local_web.json")) << answer;
    EXPECT_FALSE(wintest::Exists(target + ".mz-tmp"));
  }
}

}  // namespace
