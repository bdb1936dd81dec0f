// The long jobs for a keyboard user, with real key presses: where the focus is once a job's
// result is closed, Esc stopping a job, the other tabs while a job runs, the line beside the
// bar, a long check report, and the close question once the job has ended.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/zip_read.h"
#include "storage/files/file_stream.h"
#include "storage/export/export.h"
#include "system/wide_win.h"
#include "tests/app/cli_run_win.h"
#include "tests/storage/win_util.h"
#include "tests/ui/form_fixture_win.h"
#include "tests/ui/window_driver_win.h"
#include "ui/export_tab_win.h"
#include "ui/import_tab_win.h"
#include "ui/relink_tab_win.h"
#include "ui/uHaupt.h"
#include "view/window_texts.h"

namespace {

using windowtest::BringToFront;
using windowtest::Children;
using windowtest::DropOf;
using windowtest::Focus;
using windowtest::PressKeys;
using windowtest::PumpUntil;
using windowtest::TDialogAnswer;
using windowtest::Text;
using wintest::GetFile;
using wintest::PutFile;

// The texts a window keeps, read without a message to its thread.
std::string StoredText(HWND window) {
  wchar_t text[2048] = {};
  ::InternalGetWindowText(window, text, 2048);
  return FromWide(text);
}

// The dialog of this process that is shown now, or none.
HWND ShownDialog() {
  HWND found = nullptr;
  ::EnumWindows(
      [](HWND window, LPARAM data) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window) ||
            std::wstring_view(name) != L"#32770")
          return TRUE;
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string DialogTexts(HWND dialog) {
  std::string texts = StoredText(dialog);
  for (HWND child : Children(dialog)) {
    texts += '\n';
    texts += StoredText(child);
  }
  return texts;
}

bool Enabled(HWND window) { return ::IsWindowEnabled(window) != FALSE; }

class JobKeysTest : public windowtest::TFormFixture {
protected:
  void SetUp() override {
    TFormFixture::SetUp();
    ::GetProcessAffinityMask(::GetCurrentProcess(), &processors, &systemProcessors);
    package = root + "\\Paket.zip";
    const auto run = clitest::RunCli({"export", "-o", package, "--all", "--archived"});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
  }
  void TearDown() override { ::SetProcessAffinityMask(::GetCurrentProcess(), processors); }

  // On one processor, so that an export of Webshop still runs when the test has looked at the
  // window.
  void MakeWebshopLong() {
    ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), 1));
    MakeWebshopTranscriptLong();
  }

  // The window in front, with the package open when asked.
  std::unique_ptr<TMainForm> Start(bool withPackage = false) {
    auto form = Open();
    BringToFront(form->Handle());
    if (withPackage) {
      ::SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({package})), 0);
      windowtest::Pump();
    }
    return form;
  }
  // Moves the focus as Tab would, through the dialog manager.
  static void FocusOn(const TMainForm& form, HWND control) {
    ::SendMessageW(form.Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    windowtest::Pump();
  }
  // Ticks Webshop with Space, focuses "Exportieren …" and presses Enter: the save dialog is
  // answered and the job runs (a short one may have ended already).
  void StartExportByKeys(const TMainForm& form, const std::string& target) {
    FocusOn(form, form.Control(kIdExportList));
    PressKeys({VK_SPACE});
    FocusOn(form, form.Control(kIdExportButton));
    const auto save = TDialogAnswer::SaveAs(target);
    PressKeys({VK_RETURN});
    ASSERT_TRUE(save->Answered());
  }
  // Focuses button, presses Enter, answers the job's result with OK and expects the focus back
  // on the button.
  static void EnterAndAnswerTheResult(const TMainForm& form, HWND button) {
    FocusOn(form, button);
    const auto result = TDialogAnswer::Press("Informationen", "OK");
    PressKeys({VK_RETURN});
    ASSERT_TRUE(result->Answered());
    ASSERT_TRUE(PumpUntil([&] { return !form.Busy(); }));
    EXPECT_TRUE(PumpUntil([&] { return Focus() == button; })) << Text(Focus());
  }

  DWORD_PTR processors = 0;
  DWORD_PTR systemProcessors = 0;
  std::string package;
};

// After every job the focus is back on the control that started it, where the user can go on:
// not on the page window (nothing shows it, a screen reader says nothing), not in the search box.
TEST_F(JobKeysTest, TheFocusComesBackToTheControlThatStartedTheJob) {
  const auto form = Start(true);
  {
    SCOPED_TRACE("export");
    const HWND button = form->Control(kIdExportButton);
    StartExportByKeys(*form, root + "\\home\\Downloads\\Neu.zip");
    ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
    EXPECT_TRUE(PumpUntil([&] { return Focus() == button; })) << Text(Focus());
  }
  PressKeys({VK_CONTROL, VK_TAB});
  {
    SCOPED_TRACE("check");
    EnterAndAnswerTheResult(*form, form->Control(kIdVerifyButton));
  }
  {
    SCOPED_TRACE("import");
    windowtest::Click(form->Control(kIdOverwrite));
    windowtest::Click(form->Control(kIdImpTickAll));
    EnterAndAnswerTheResult(*form, form->Control(kIdImportButton));
  }
  {
    SCOPED_TRACE("relink");
    PressKeys({VK_CONTROL, VK_TAB});
    PressKeys({VK_MENU, 'A'});
    windowtest::TypeOnKeyboard("C:\\Berichte");
    PressKeys({VK_MENU, 'N'});
    windowtest::TypeOnKeyboard(temp.Str() + "\\Neu\\Berichte");
    const HWND button = form->Control(kIdRelinkButton);
    ASSERT_TRUE(Enabled(button));
    FocusOn(*form, button);
    const auto result = TDialogAnswer::Press("Informationen", "OK");
    PressKeys({VK_RETURN});
    ASSERT_TRUE(result->Answered());
    ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
    // Nothing is left to move, so "Umhängen" is disabled: the tab's first control.
    ASSERT_FALSE(Enabled(button));
    EXPECT_TRUE(PumpUntil([&] { return ::GetParent(Focus()) == form->Control(kIdRelinkFrom); }))
        << Text(Focus());
  }
}

// Esc stops the running job as "Abbrechen" does; while it runs, the other tabs' controls are
// disabled and the line beside the bar shows how far it is; afterwards they are as before.
TEST_F(JobKeysTest, EscStopsTheJobAndTheOtherTabsWaitForIt) {
  MakeWebshopLong();
  const auto form = Start(true);
  const std::vector<HWND> others = {form->Control(kIdOpenPackage),   form->Control(kIdVerifyButton),
                                    form->Control(kIdRules),         form->Control(kIdImportList),
                                    form->Control(kIdOverwrite),     form->Control(kIdImportButton),
                                    form->Control(kIdRelinkFrom),    form->Control(kIdRelinkTo),
                                    form->Control(kIdRelinkToBrowse)};
  for (HWND control : others) ASSERT_TRUE(Enabled(control)) << Text(control);
  ASSERT_FALSE(Enabled(form->Control(kIdRelinkButton))) << "nothing planned";
  const std::string target = root + "\\home\\Downloads\\Paket.zip";
  PutFile(target, "das Paket von gestern");
  const auto replace = TDialogAnswer::Press("", "Ja");  // the save dialog's question
  StartExportByKeys(*form, target);
  ASSERT_TRUE(replace->Answered());
  ASSERT_TRUE(form->Busy());

  for (HWND control : others) EXPECT_FALSE(Enabled(control)) << Text(control);
  EXPECT_TRUE(Enabled(form->Control(kIdSearch))) << "the job's own tab stays usable";
  EXPECT_FALSE(Enabled(form->Control(kIdReload))) << "the scan waits for the job";
  EXPECT_TRUE(Enabled(form->Control(kIdTabs)));
  const HWND meter = form->Control(kIdExportMeter);
  ASSERT_NE(meter, nullptr);
  EXPECT_TRUE(::IsWindowVisible(meter));
  ASSERT_TRUE(PumpUntil([&] { return Text(meter).find(" MB von ") != std::string::npos; }))
      << Text(meter);
  EXPECT_NE(Text(meter).find(" % · "), std::string::npos) << Text(meter);

  EXPECT_EQ(Focus(), form->Control(kIdExportStop));
  PressKeys({VK_ESCAPE});
  EXPECT_FALSE(Enabled(form->Control(kIdExportStop))) << "stopping";
  ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
  EXPECT_EQ(Text(form->Control(kIdExportStatus)), std::string(kExportStoppedText));
  EXPECT_EQ(GetFile(target), "das Paket von gestern");
  EXPECT_FALSE(::IsWindowVisible(meter));
  for (HWND control : others) EXPECT_TRUE(Enabled(control)) << Text(control);
  EXPECT_TRUE(Enabled(form->Control(kIdReload)));
  EXPECT_FALSE(Enabled(form->Control(kIdRelinkButton))) << "still nothing planned";
  EXPECT_EQ(Focus(), form->Control(kIdExportButton));
}

// On the job's own tab too, a button whose work would wait for the job's end is disabled while
// it runs ("Neu einlesen" during an export, "Export-Datei öffnen …" during a check), and enabled
// again afterwards: enabled, they looked usable and did nothing.
TEST_F(JobKeysTest, TheJobsOwnTabDisablesWhatWouldWaitForIt) {
  const auto form = Start(true);
  const HWND reload = form->Control(kIdReload);
  const HWND open = form->Control(kIdOpenPackage);
  ASSERT_TRUE(Enabled(reload));
  ASSERT_TRUE(Enabled(open));
  {
    SCOPED_TRACE("export");
    windowtest::TickRowByKey(form->Control(kIdExportList), 0);
    const auto save = TDialogAnswer::SaveAs(root + "\\home\\Downloads\\Neu.zip");
    // Sent, not pumped: the job's end waits for the next pump of messages.
    ::SendMessageW(form->Control(kIdExportButton), BM_CLICK, 0, 0);
    ASSERT_TRUE(save->Answered());
    ASSERT_TRUE(form->Busy());
    EXPECT_FALSE(Enabled(reload));
    ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
    EXPECT_TRUE(Enabled(reload));
  }
  PressKeys({VK_CONTROL, VK_TAB});
  {
    SCOPED_TRACE("check");
    const auto result = TDialogAnswer::Press("Informationen", "OK");
    ::SendMessageW(form->Control(kIdVerifyButton), BM_CLICK, 0, 0);
    ASSERT_TRUE(form->Busy());
    EXPECT_FALSE(Enabled(open));
    ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));
    ASSERT_TRUE(result->Answered()) << result->Texts();
    EXPECT_TRUE(Enabled(open));
  }
}

// A check with 40 problems: a dialog that fits the screen, the verdict on top, every problem in
// a list that scrolls, and OK where the user sees it.
TEST_F(JobKeysTest, ALongCheckReportFitsTheScreen) {
  for (int i = 0; i < 36; ++i) {
    const std::string id = "local_s" + std::to_string(i);
    Session(id, "Sitzung " + std::to_string(i), "C:\\\\Notizen", 1600000000000 + i, false);
  }
  ASSERT_EQ(clitest::RunCli({"export", "-o", package, "--all", "--archived"}).exitCode, 0u);
  // One byte of every transcript changed where it is stored: 40 damaged entries.
  std::string bytes = GetFile(package);
  {
    TViewInputStream view(bytes);
    const zip::TZipReader reader(view);
    for (const zip::TEntry& entry : reader.Entries())
      if (entry.Name.ends_with(".jsonl"))
        bytes[entry.DataOffset + entry.CompressedSize / 2] ^= 0x55;
  }
  PutFile(package, bytes);
  const auto form = Start(true);
  PressKeys({VK_CONTROL, VK_TAB});

  std::string texts, lines;
  RECT dialog{}, ok{}, work{}, heading{}, list{};
  LONG listStyle = 0;
  bool okShown = false;
  const auto result = TDialogAnswer::Press("Warnung", "OK", [&] {
    const HWND window = ShownDialog();
    texts = DialogTexts(window);
    ::GetWindowRect(window, &dialog);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    work = monitor.rcWork;
    const HWND button = ::GetDlgItem(window, IDOK);
    ::GetWindowRect(button, &ok);
    okShown = ::IsWindowVisible(button) != FALSE;
    for (HWND child : Children(window)) {
      wchar_t name[16] = {};
      ::GetClassNameW(child, name, 16);
      if (std::wstring_view(name) == L"Edit") {
        ::GetWindowRect(child, &list);
        listStyle = ::GetWindowLongW(child, GWL_STYLE);
        std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(child)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            ::GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
        lines = FromWide(text);
      } else if (StoredText(child).starts_with("Die Export-Datei ist nicht in Ordnung")) {
        ::GetWindowRect(child, &heading);
      }
    }
  });
  FocusOn(*form, form->Control(kIdVerifyButton));
  PressKeys({VK_RETURN});
  ASSERT_TRUE(result->Answered());
  ASSERT_TRUE(PumpUntil([&] { return !form->Busy(); }));

  EXPECT_NE(texts.find("\nDie Export-Datei ist nicht in Ordnung: 40 Probleme gefunden."),
            std::string::npos)
      << texts;
  EXPECT_GE(dialog.left, work.left);
  EXPECT_GE(dialog.top, work.top);
  EXPECT_LE(dialog.right, work.right);
  EXPECT_LE(dialog.bottom, work.bottom);
  EXPECT_TRUE(okShown);
  EXPECT_GT(ok.top, list.bottom - 1) << "OK below the list";
  EXPECT_LE(ok.bottom, dialog.bottom);
  EXPECT_LT(heading.bottom, list.top + 1) << "the verdict on top";
  EXPECT_NE(heading.bottom, 0);
  EXPECT_TRUE(listStyle & WS_VSCROLL);
  EXPECT_TRUE(listStyle & ES_READONLY);
  std::size_t problems = 0;
  for (std::size_t at = lines.find("ist beschädigt"); at != std::string::npos;
       at = lines.find("ist beschädigt", at + 1))
    ++problems;
  EXPECT_EQ(problems, 40u) << lines;
  EXPECT_EQ(Focus(), form->Control(kIdVerifyButton));
}

// The window is closed while a job runs, and the job ends while the question is open: the
// question no longer says that Mappenzug is working, and closing now closes.
TEST_F(JobKeysTest, TheCloseQuestionFollowsTheJobsEnd) {
  const auto form = Start();
  windowtest::TickRowByKey(form->Control(kIdExportList), 0);
  {
    // Sent, not pumped: the job's end waits for the next pump of messages.
    const auto save = TDialogAnswer::SaveAs(root + "\\home\\Downloads\\Neu.zip");
    ::SendMessageW(form->Control(kIdExportButton), BM_CLICK, 0, 0);
    ASSERT_TRUE(save->Answered());
    ASSERT_TRUE(form->Busy());
  }
  std::string before, after;
  // Only the question as it reads once the job has ended has a plain "Schließen".
  const auto question = TDialogAnswer::Press("", "Schließen");
  // The answer thread reads the question as it first shows and once the job has ended.
  std::atomic<bool> seen{false};
  std::thread reader([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (const HWND dialog = ShownDialog()) {
        const std::string texts = DialogTexts(dialog);
        if (before.empty() && texts.find("arbeitet noch") != std::string::npos) before = texts;
        if (texts.find("Die Arbeit ist beendet.") != std::string::npos) {
          after = texts;
          seen = true;
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Without an answer the test's thread would wait in the question for good.
    if (const HWND dialog = ShownDialog()) ::PostMessageW(dialog, WM_CLOSE, 0, 0);
  });
  // Sent, not posted: the job's end is handled inside the question's own message loop.
  ::SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  reader.join();
  EXPECT_TRUE(seen);
  EXPECT_NE(before.find("Mappenzug arbeitet noch."), std::string::npos) << before;
  EXPECT_EQ(after.find("arbeitet noch"), std::string::npos) << after;
  EXPECT_NE(after.find(std::string(kCloseAfterJobQuestion)), std::string::npos) << after;
  EXPECT_TRUE(question->Answered());
  EXPECT_TRUE(PumpUntil([&] { return form->Handle() == nullptr; })) << "closed";
}

}  // namespace
