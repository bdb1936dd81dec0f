// The long jobs in the window: the progress bar and "Abbrechen" beside the status while a job
// runs, what a stopped export and a closed window leave, and "Prüfen" on a whole and a damaged
// package.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <regex>

#include "base/zip_read.h"
#include "storage/export/export.h"
#include "storage/files/file_stream.h"
#include "storage/package/package_reader.h"
#include "system/wide_win.h"
#include "tests/app/cli_run_win.h"
#include "tests/storage/win_util.h"
#include "tests/ui/form_fixture_win.h"
#include "tests/ui/window_driver_win.h"
#include "ui/export_tab_win.h"
#include "ui/import_tab_win.h"
#include "ui/uHaupt.h"
#include "view/window_texts.h"

namespace {

using windowtest::Click;
using windowtest::DropOf;
using windowtest::Focus;
using windowtest::Pump;
using windowtest::PumpUntil;
using windowtest::TDialogAnswer;
using windowtest::Text;
using windowtest::TickRowByKey;
using wintest::Exists;
using wintest::GetFile;
using wintest::PutFile;

bool Shown(HWND window) { return ::IsWindowVisible(window) != FALSE; }

class JobTest : public windowtest::TFormFixture {
protected:
  // On one processor the export's threads share it, so that a job of a few hundred megabytes
  // still runs when a dialog has been answered.
  void SetUp() override {
    TFormFixture::SetUp();
    ::GetProcessAffinityMask(::GetCurrentProcess(), &processors, &systemProcessors);
  }
  void TearDown() override { ::SetProcessAffinityMask(::GetCurrentProcess(), processors); }

  // On one processor, so that an export of Webshop is still running when the test presses
  // "Abbrechen".
  void MakeWebshopLong() {
    ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), 1));
    MakeWebshopTranscriptLong();
  }

  DWORD_PTR processors = 0;
  DWORD_PTR systemProcessors = 0;

  // Starts the export of the first listed session (Webshop) into target, over an earlier
  // file: the save dialog and Wine's replace question answered, the job running, its end not
  // yet handled.
  void StartExport(const TMainForm& form, const std::string& target) {
    TickRowByKey(form.Control(kIdExportList), 0);
    const auto save = TDialogAnswer::SaveAs(target);
    const auto replace = TDialogAnswer::Press("", "Ja");
    ::SetFocus(form.Control(kIdExportButton));
    ::SendMessageW(form.Control(kIdExportButton), BM_CLICK, 0, 0);
    ASSERT_TRUE(save->Answered());
    ASSERT_TRUE(form.Busy());
  }
};

TEST_F(JobTest, StoppedExportLeavesNothingAndKeepsTheEarlierFile) {
  MakeWebshopLong();
  const auto form = Open();
  const HWND bar = form->Control(kIdExportProgress);
  const HWND stop = form->Control(kIdExportStop);
  EXPECT_FALSE(Shown(bar));
  EXPECT_FALSE(Shown(stop));
  const std::string target = root + "\\home\\Downloads\\Paket.zip";
  PutFile(target, "das Paket von gestern");
  StartExport(*form, target);
  // While it runs: the bar and an enabled "Abbrechen", which has the focus that the disabled
  // "Exportieren …" had.
  EXPECT_TRUE(Shown(bar));
  EXPECT_TRUE(Shown(stop));
  EXPECT_TRUE(::IsWindowEnabled(stop));
  EXPECT_EQ(Text(stop), "Abbre&chen");
  EXPECT_EQ(Focus(), stop);
  ::SendMessageW(stop, BM_CLICK, 0, 0);
  EXPECT_FALSE(::IsWindowEnabled(stop)) << "pressed once";
  EXPECT_EQ(Text(form->Control(kIdExportStatus)), "Wird abgebrochen …");

  ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
  EXPECT_EQ(Text(form->Control(kIdExportStatus)), std::string(kExportStoppedText));
  EXPECT_EQ(GetFile(target), "das Paket von gestern");
  EXPECT_FALSE(Exists(target + ".mz-tmp"));
  EXPECT_TRUE(shown.empty()) << "nothing to show in Explorer";
  EXPECT_FALSE(Shown(bar));
  EXPECT_FALSE(Shown(stop));
  EXPECT_EQ(Focus(), form->Control(kIdExportButton)) << "the focus back where the user had it";
  EXPECT_TRUE(::IsWindowEnabled(form->Control(kIdExportButton)));
}

TEST_F(JobTest, TheBarFillsAndAWholeExportEndsAsBefore) {
  const auto form = Open();
  const HWND bar = form->Control(kIdExportProgress);
  const std::string target = root + "\\home\\Downloads\\Paket.zip";
  PutFile(target, "alt");
  StartExport(*form, target);
  ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
  EXPECT_EQ(Text(form->Control(kIdExportStatus)), "1 Sitzung exportiert: " + target);
  EXPECT_EQ(::SendMessageW(bar, PBM_GETPOS, 0, 0), 1000) << "all planned bytes were read";
  EXPECT_FALSE(Shown(bar));
  EXPECT_TRUE(TImportPackage::Open(target)->HasEntry("sessions/local_web.json"));
}

// "Abbrechen und schließen": the job stops at its next safe point and the window closes.
TEST_F(JobTest, ClosingCanStopTheJob) {
  MakeWebshopLong();
  const auto form = Open();
  const std::string target = root + "\\home\\Downloads\\Paket.zip";
  PutFile(target, "das Paket von gestern");
  StartExport(*form, target);
  const auto question = TDialogAnswer::Press("Warnung", "Abbrechen und schließen");
  ::SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(question->Answered());
  EXPECT_NE(question->Texts().find("„Abbrechen und schließen“: Die Arbeit hört an der nächsten "
                                   "sicheren Stelle auf, dann schließt sich Mappenzug."),
            std::string::npos)
      << question->Texts();
  ASSERT_TRUE(PumpUntil([&] { return form->Handle() == nullptr; })) << "still open";
  EXPECT_EQ(GetFile(target), "das Paket von gestern");
  EXPECT_FALSE(Exists(target + ".mz-tmp"));
}

class VerifyTest : public JobTest {
protected:
  void SetUp() override {
    JobTest::SetUp();
    package = root + "\\Paket.zip";
    const auto run = clitest::RunCli({"export", "-o", package, "--all", "--archived"});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
  }
  // Presses "Prüfen" on the package and answers the dialog that reports the check.
  std::string Verify(const std::string& file, const std::string& caption) {
    const auto form = Open();
    ::SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({file})), 0);
    ::SendMessageW(form->Control(kIdTabs), TCM_SETCURFOCUS, 1, 0);
    Pump();
    const HWND button = form->Control(kIdVerifyButton);
    EXPECT_TRUE(::IsWindowEnabled(button));
    EXPECT_EQ(Text(button), "P&rüfen");
    const auto answer = TDialogAnswer::Press(caption, "OK");
    Click(button);
    EXPECT_TRUE(answer->Answered()) << caption;
    EXPECT_TRUE(PumpUntil([&] { return !form->Busy(); }));
    EXPECT_FALSE(Shown(form->Control(kIdImpProgress)));
    return answer->Texts();
  }
  std::string package;
};

TEST_F(VerifyTest, AWholePackageIsComplete) {
  EXPECT_EQ(Verify(package, "Informationen"),
            "Informationen\nDie Export-Datei ist vollständig: 9 Einträge geprüft.\nOK");
}

TEST_F(VerifyTest, ADamagedPackageNamesItsProblems) {
  // One byte of Webshop's transcript changed where it is stored: its CRC-32 no longer fits.
  std::string bytes = GetFile(package);
  {
    TViewInputStream view(bytes);
    const zip::TZipReader reader(view);
    for (const zip::TEntry& entry : reader.Entries()) {
      if (entry.Name != "projects/k/t-local_web.jsonl") continue;
      bytes[entry.DataOffset + entry.CompressedSize / 2] ^= 0x55;
    }
  }
  const std::string damaged = root + "\\beschädigt.zip";
  PutFile(damaged, bytes);
  const std::string texts = Verify(damaged, "Warnung");
  std::smatch problem;
  ASSERT_TRUE(std::regex_search(texts, problem,
                                std::regex("Eintrag „projects/k/t-local_web\\.jsonl“ "
                                           "ist beschädigt: [^\r\n]+")))
      << texts;
  EXPECT_NE(texts.find("\nDie Export-Datei ist nicht in Ordnung: 1 Problem gefunden.\nOK"),
            std::string::npos)
      << texts;
  // The command line's check says the same.
  const auto run = clitest::RunCli({"info", "--verify", damaged});
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.out.find(problem.str() +
                         "\r\nDie Export-Datei ist nicht in Ordnung: 1 Problem gefunden."),
            std::string::npos)
      << run.out;
}

// An import stopped with "Abbrechen": the result says how far it came and names the backup
// folder. Given trees by window_import_stop.sh, which then checks with the crash test's checker
// that every session is whole or untouched and every replaced original backed up.
TEST_F(JobTest, StoppedImportSaysHowFarItCame) {
  const char* packageFile = std::getenv("MZ_STOP_PACKAGE");
  if (!packageFile) GTEST_SKIP() << "run by window_import_stop.sh";
  const std::string tree = std::getenv("MZ_STOP_TREE");
  const std::string account = std::getenv("MZ_STOP_ACCOUNT");
  env.Set("MAPPENZUG_APPDIR", (tree + "\\appdata\\Claude").c_str());
  env.Set("MAPPENZUG_CONFIGDIR", (tree + "\\home\\.claude").c_str());
  env.Set("MAPPENZUG_HOME", (tree + "\\home").c_str());
  env.Set("USERPROFILE", (tree + "\\home").c_str());
  const auto form = Open();
  ::SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({packageFile})), 0);
  ::SendMessageW(form->Control(kIdTabs), TCM_SETCURFOCUS, 1, 0);
  Pump();
  // The account the checker was prepared for, chosen in the account bar.
  const HWND accounts = form->Control(kIdAccountBox);
  const std::string caption =
      "Konto " + account.substr(0, 8) + "… / Org " + account.substr(account.find('/') + 1, 8) + "…";
  int chosen = -1;
  const int count = static_cast<int>(::SendMessageW(accounts, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    ::SendMessageW(accounts, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    if (FromWide(text).starts_with(caption)) chosen = i;
  }
  ASSERT_GE(chosen, 0) << caption;
  ::SendMessageW(accounts, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  ::SendMessageW(::GetParent(accounts), WM_COMMAND, MAKEWPARAM(kIdAccountBox, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(accounts));
  Click(form->Control(kIdOverwrite));
  Click(form->Control(kIdImpTickAll));

  const auto result = TDialogAnswer::Press("Informationen", "OK");
  Click(form->Control(kIdImportButton));
  ASSERT_TRUE(form->Busy());
  EXPECT_TRUE(Shown(form->Control(kIdImpProgress)));
  // Stopped once the second session has begun: at least one is whole.
  const HWND status = form->Control(kIdImpStatus);
  ASSERT_TRUE(PumpUntil([&] { return Text(status).starts_with("2/") || !form->Busy(); }));
  ASSERT_TRUE(form->Busy()) << "ended before it could be stopped";
  Click(form->Control(kIdImpStop));
  ASSERT_TRUE(result->Answered());
  ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
  const std::string texts = result->Texts();
  std::smatch counts;
  ASSERT_TRUE(std::regex_search(texts, counts,
                                std::regex("\nImport abgebrochen: (\\d+) von (\\d+) "
                                           "Sitzungen importiert\\.\r?\n")))
      << texts;
  const int imported = std::stoi(counts[1]);
  EXPECT_GE(imported, 1);
  EXPECT_LT(imported, std::stoi(counts[2]));
  EXPECT_NE(texts.find("Sicherung der ersetzten Dateien: " + tree +
                       "\\home\\.claude\\backups\\mappenzug-"),
            std::string::npos)
      << texts;
  EXPECT_NE(texts.find("\r\nDer Import ist nicht abgeschlossen. Derselbe Import noch einmal "
                       "schließt ihn ab.\r\n"),
            std::string::npos)
      << texts;
  EXPECT_FALSE(Shown(form->Control(kIdImpProgress)));
}

}  // namespace
