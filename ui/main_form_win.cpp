// The main window: creation, fonts and DPI, layout, the tab strip, the busy state, the
// background job, dropped files, the command line and closing. What is on the pages belongs to
// the tabs (export_tab_win.cpp, import_tab_win.cpp, relink_tab_win.cpp); the focus to
// form_focus_win.cpp.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string_view>

#include "base/error.h"
#include "base/progress.h"
#include "storage/files/fs.h"
#include "storage/local/locations.h"
#include "system/environment.h"
#include "system/handle_win.h"
#include "system/wide_win.h"
#include "ui/about_dialog_win.h"
#include "ui/controls_win.h"
#include "ui/dialogs_win.h"
#include "ui/form_win.h"
#include "view/progress_throttle.h"
#include "view/window_texts.h"

namespace {

constexpr wchar_t kFormClass[] = L"MappenzugMainForm";
constexpr UINT kStepMessage = WM_APP + 1;
// Posted when a push button gains or loses the focus, once the focus has settled.
constexpr UINT kMarkDefaultMessage = WM_APP + 2;
constexpr int kDropPathBuffer = 1041;  // so a path of at most 1,040 characters is taken

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* impl =
        static_cast<TMainForm::TImpl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    impl->FWindow = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
  }
  // Every message of this class's windows: the state lies in the window, no class check needed.
  if (auto* impl = reinterpret_cast<TMainForm::TImpl*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
    return impl->OnMessage(message, wParam, lParam);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> found;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM data) {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void ShowInExplorer(const std::string& file) {
  const std::wstring parameters = L"/select,\"" + ToWide(file) + L"\"";
  ::ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

void OpenWithShell(const std::string& file) {
  ::ShellExecuteW(nullptr, L"open", ToWide(file).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

// --- Construction ---------------------------------------------------------------------------

TMainForm::TMainForm(TFormSeams ASeams) : FImpl(std::make_unique<TImpl>()) {
  FImpl->Seams = std::move(ASeams);
  if (!FImpl->Seams.ShowInExplorer) FImpl->Seams.ShowInExplorer = ShowInExplorer;
  if (!FImpl->Seams.OpenFile) FImpl->Seams.OpenFile = OpenWithShell;
  FImpl->Create();
}

TMainForm::~TMainForm() {
  // Destroyed by its owner rather than closed by the user: the owner's message loop goes on.
  FImpl->FEndLoopOnDestroy = false;
  if (FImpl->FWindow) ::DestroyWindow(FImpl->FWindow);
  // A job still running owns only copies; it may read the sessions and the package, so both
  // outlive it.
  if (FImpl->FWorker.joinable()) FImpl->FWorker.join();
}

HWND TMainForm::Handle() const { return FImpl->FWindow; }

HWND TMainForm::Control(TControlId id) const {
  for (HWND window : Descendants(FImpl->FWindow))
    if (::GetDlgCtrlID(window) == id) return window;
  return nullptr;
}

bool TMainForm::Busy() const { return FImpl->FBusy; }

int TMainForm::Dpi() const { return FImpl->FDpi; }

void TMainForm::OpenFromCommandLine(const std::vector<std::string>& args) {
  if (args.empty() || !HasZipExtension(args[0])) return;
  const std::string file = FullPath(args[0]);
  if (IsFile(file)) OpenPackage(file);
}

void TMainForm::OpenPackage(const std::string& fileName) {
  // A failure after the package opened (accounts, preview) is shown, and the window stays.
  FImpl->Guarded([&] { FImpl->FImportTab->OpenPackage(fileName); });
}

std::string TMainForm::PackageFile() const { return FImpl->FImportTab->PackageFile(); }

TMainForm::TImpl* TMainForm::TImpl::Of(HWND window) {
  wchar_t name[64] = {};
  if (::GetClassNameW(window, name, 64) <= 0 || std::wstring_view(name) != kFormClass)
    return nullptr;
  return reinterpret_cast<TImpl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void TMainForm::TImpl::Create() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterWindowClass(kFormClass, FormProc, ProgramIcon(::GetSystemMetrics(SM_CXICON)),
                      ProgramIcon(::GetSystemMetrics(SM_CXSMICON)));
  FTaskbarMessage = TTaskbarProgress::ButtonCreatedMessage();
  FLoc = TLocations::Current();
  // The window is created at its design size for 96 DPI and then sized for its monitor.
  FWindow = ::CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, ToWide(kMainCaption).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              1000, 660, nullptr, nullptr, instance, this);
  if (!FWindow) throw TError(std::string(kWindowNotCreatedText));
  FDpi = static_cast<int>(::GetDpiForWindow(FWindow));
  if (FDpi <= 0) FDpi = 96;
  FBuilder = std::make_unique<TControlBuilder>(FWindow, FCommands);
  FTabs =
      FBuilder->CreateControl(FWindow, WC_TABCONTROLW, "", WS_TABSTOP | WS_CLIPSIBLINGS, kIdTabs);
  for (const std::string_view caption : kTabCaptions) {
    const std::wstring text = ToWide(std::string(caption));
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(FTabs, TCM_INSERTITEMW, ::SendMessageW(FTabs, TCM_GETITEMCOUNT, 0, 0),
                   reinterpret_cast<LPARAM>(&item));
  }
  const auto newPage = [this] {
    HWND page = FBuilder->CreatePage(FWindow);
    // Above the tab control, whose body it covers.
    ::SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return page;
  };
  FExportTab = std::make_unique<TExportTab>(
      *this, newPage(),
      TExportTabLinks{.OpenPackage = [this] { return FImportTab->PackageFile(); },
                      .ShowInExplorer = Seams.ShowInExplorer});
  FImportTab = std::make_unique<TImportTab>(*this, newPage());
  FRelinkTab = std::make_unique<TRelinkTab>(
      *this, newPage(), TRelinkTabLinks{.SessionsMoved = [this] { FExportTab->ReloadSessions(); }});
  ApplyFonts();
  ApplyIcons();

  // The about box hangs in the system menu (Alt+Space), below a line, as in Windows' own tools.
  const HMENU systemMenu = ::GetSystemMenu(FWindow, FALSE);
  ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(systemMenu, MF_STRING, kSysCommandAbout, ToWide(kAboutMenuCaption).c_str());

  // Centred on the screen, at the design size for this DPI.
  const int width = Scale(1000, FDpi);
  const int height = Scale(660, FDpi);
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ::SetWindowPos(FWindow, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ShowPage(0);
  Layout();
  FExportTab->ReloadSessions();
  // Focused once the window becomes active, as a dialog focuses its first control.
  FSavedFocus = PageFocusTarget(0);
  // Access keys are underlined as the user's settings say: at once, or once Alt is pressed.
  ::SendMessageW(FWindow, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
}

void TMainForm::TImpl::ApplyFonts() {
  FFont = MakeWindowFont(9, FDpi);
  for (HWND child : Descendants(FWindow))
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Get()), TRUE);
  for (TTab* tab : Tabs()) tab->ApplyDpi(FDpi);
}

void TMainForm::TImpl::ApplyIcons() {
  // The class icons are sized for the screen the program started on; these follow the window.
  const auto dpi = static_cast<UINT>(FDpi);
  ::SendMessageW(FWindow, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(ProgramIcon(::GetSystemMetricsForDpi(SM_CXICON, dpi))));
  ::SendMessageW(FWindow, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(ProgramIcon(::GetSystemMetricsForDpi(SM_CXSMICON, dpi))));
}

int TMainForm::TImpl::DesignTextWidth(HWND control, const std::string& text) const {
  const TWindowDc dc(control, FFont.Get());
  const std::wstring wide = ToWide(text);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &extent);
  return ::MulDiv(extent.cx, 96, FDpi) + 2;
}

// --- Layout, tabs, busy state ---------------------------------------------------------------

void TMainForm::TImpl::Layout() {
  RECT client{};
  ::GetClientRect(FWindow, &client);
  // The tab control keeps 3 pixels on every side at any DPI.
  RECT tabs{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3};
  tabs.right = std::max(tabs.right, tabs.left);
  tabs.bottom = std::max(tabs.bottom, tabs.top);
  MoveTo(FTabs, {tabs.left, tabs.top, tabs.right, tabs.bottom});
  RECT body = tabs;
  ::SendMessageW(FTabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&body));
  const TRect page{body.left, body.top, std::max(body.right, body.left),
                   std::max(body.bottom, body.top)};
  for (TTab* tab : Tabs()) {
    MoveTo(tab->Page(), page);
    LayoutChildren(tab->Root(), {0, 0, page.Width(), page.Height()}, FDpi);
  }
}

int TMainForm::TImpl::ShownPage() const {
  return static_cast<int>(::SendMessageW(FTabs, TCM_GETCURSEL, 0, 0));
}

void TMainForm::TImpl::SetBusy(bool value) {
  FBusy = value;
  if (value) RememberJobStarter();
  // Enabled again before the tabs decide about their own controls.
  DisableOtherTabs(value);
  for (TTab* tab : Tabs()) tab->SetBusy(value);
  if (value) KeepFocusOverJob(FJobStatus ? FJobStatus->StopButton() : nullptr);
  // The cursor follows at once, not only at the next mouse move.
  ::SetCursor(::LoadCursorW(nullptr, value ? IDC_APPSTARTING : IDC_ARROW));
}

void TMainForm::TImpl::DisableOtherTabs(bool disable) {
  if (!disable) {
    for (HWND control : FDisabledForJob)
      if (::IsWindow(control)) ::EnableWindow(control, TRUE);
    FDisabledForJob.clear();
    return;
  }
  // They would look usable and do nothing: another job, another package, a scan of the sessions
  // the job reads, all wait for its end.
  for (const TTab* tab : Tabs()) {
    if (FJobStatus && ::IsChild(tab->Page(), FJobStatus->Text())) continue;
    for (HWND control : Descendants(tab->Page())) {
      if (!::IsWindowEnabled(control)) continue;
      ::EnableWindow(control, FALSE);
      FDisabledForJob.push_back(control);
    }
  }
}

void TMainForm::TImpl::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowErrorBox(FWindow, e.what());
  }
}

// --- The background job ---------------------------------------------------------------------

void TMainForm::TImpl::Post(HWND window, std::unique_ptr<TStep> step) {
  // A window destroyed meanwhile refuses the post, and the step is freed here.
  if (::PostMessageW(window, kStepMessage, 0, reinterpret_cast<LPARAM>(step.get()))) step.release();
}

void TMainForm::TImpl::StartJob(TJobWork work, TJobStatus& status, TJobDone done) {
  if (FWorker.joinable()) FWorker.join();
  FStopJob = false;
  FJobStatus = &status;
  status.SetText("");
  status.Begin();
  Layout();
  SetBusy(true);
  if (!FTaskbar) FTaskbar.emplace(FWindow);
  FTaskbar->Begin();
  // The worker reads nothing of the window but its handle, taken now.
  const HWND window = FWindow;
  FWorker = std::thread([this, window, work = std::move(work), status = &status,
                         done = std::move(done)] {
    TJobProgress progress;
    progress.Text = [window, status](const std::string& text) {
      Post(window, std::make_unique<TStep>([status, text] { status->SetText(text); }));
    };
    // Reports come per block; the window takes one per thousandth.
    progress.Bytes = [this, window, status, throttle = TProgressThrottle()](
                         std::uint64_t doneBytes, std::uint64_t total) mutable {
      if (!throttle.Changed(doneBytes, total)) return;
      Post(window, std::make_unique<TStep>([this, status, doneBytes, total] {
             status->Advance(doneBytes, total);
             FTaskbar->Progress(Permille(doneBytes, total));
           }));
    };
    progress.Stop = &FStopJob;
    TJobEnd end;
    try {
      work(progress);
    } catch (const TJobStopped& e) {
      end = {.Error = e.what(), .Stopped = true};
    } catch (const std::exception& e) {
      end.Error = e.what();
      if (end.Error.empty()) end.Error = "Unbekannter Fehler";
    }
    // The completion step runs after every progress step: posted steps keep their order.
    Post(window, std::make_unique<TStep>([this, status, done, end] {
           if (FWorker.joinable()) FWorker.join();
           const bool failed = !end.Error.empty() && !end.Stopped;
           if (failed) FTaskbar->Failed();
           SetBusy(false);
           // Before "Abbrechen" is hidden, which would leave the focus on the page window, and
           // before the result's dialog, which gives the focus back to where it was.
           FocusAfterJob();
           status->End();
           Layout();
           FJobStatus = nullptr;
           // Asked while the job ran: there is no job to wait for any more.
           if (FCloseQuestion && FCloseQuestion->IsOpen())
             FCloseQuestion->ChangeTo(TDialogKind::Information, std::string(kCloseAfterJobQuestion),
                                      {{IDYES, kCloseNowButton}, {IDCANCEL, kKeepOpenButton}});
           Guarded([&] { done(end); });
           FTaskbar->Clear();
           KeepFocusAfterResult();
           if (FCloseWhenDone) ::DestroyWindow(FWindow);
         }));
  });
}

void TMainForm::TImpl::StopJob() {
  if (!FBusy || !FJobStatus || FStopJob) return;
  FStopJob = true;
  FJobStatus->Stopping();
}

// --- Messages -------------------------------------------------------------------------------

bool TMainForm::TImpl::OnNotify(NMHDR& header, LRESULT& result) {
  if (header.hwndFrom == FTabs && header.code == TCN_SELCHANGE) {
    ShowPage(ShownPage());
    if (!FBusy) Guarded([this] { ShownTab().Shown(); });
    return true;
  }
  // Controls notify while they are made, before their tab is there.
  for (TTab* tab : Tabs())
    if (tab && tab->OnNotify(header, result)) return true;
  return false;
}

bool TMainForm::TImpl::OnClose() {
  if (!FBusy) return true;
  // Ending now would leave a package or an import half done: the job finishes first.
  TMessageDialog question(
      TDialogKind::Warning, std::string(kCloseWhileBusyQuestion),
      {{IDYES, kCloseWhenDoneButton}, {IDABORT, kStopAndCloseButton}, {IDCANCEL, kKeepOpenButton}});
  FCloseQuestion = &question;
  const int choice = question.Show(FWindow);
  FCloseQuestion = nullptr;
  if (choice == IDYES || choice == IDABORT) {
    // The job may have ended while the question was open.
    if (!FBusy) return true;
    FCloseWhenDone = true;
    if (choice == IDABORT) StopJob();
    SetWindowTextUtf8(FWindow, std::string(kMainCaption) + std::string(kClosesAfterJobSuffix));
  }
  return false;
}

void TMainForm::TImpl::OnDrop(HDROP drop) {
  struct TDropRelease {
    HDROP Drop;
    ~TDropRelease() { ::DragFinish(Drop); }
  } release{drop};
  wchar_t path[kDropPathBuffer] = {};
  const UINT length = ::DragQueryFileW(drop, 0, path, kDropPathBuffer);
  if (length == 0 || FBusy) return;
  FImportTab->OpenPackage(FullPath(FromWide(std::wstring_view(path, length))));
}

LRESULT TMainForm::TImpl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Every creation of the native window registers it as a drop target anew.
      ::DragAcceptFiles(FWindow, TRUE);
      return 0;
    case WM_SIZE:
      // Sizes come during creation too, before the tabs are there.
      if (FRelinkTab) Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {Scale(760, FDpi), Scale(480, FDpi)};
      return 0;
    }
    case WM_DPICHANGED: {
      FDpi = HIWORD(wParam);
      ApplyFonts();
      ApplyIcons();
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(FWindow, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      // Esc, as the dialog keys report it: stops the running job, as "Abbrechen" does.
      if (id == IDCANCEL && lParam == 0 && (code == BN_CLICKED)) {
        StopJob();
        return 0;
      }
      const auto handler = FCommands.find(id);
      if ((code == BN_SETFOCUS || code == BN_KILLFOCUS) && FRelinkTab) {
        ::PostMessageW(FWindow, kMarkDefaultMessage, 0, 0);
        return 0;
      }
      // A drop-down box with an edit tells of a choice from its list before the edit shows it.
      if (code == CBN_SELCHANGE) ShowDropDownChoice(reinterpret_cast<HWND>(lParam));
      // A push button that notifies reports a quick second click as a double click.
      if (handler != FCommands.end() && handler->second &&
          (code == BN_CLICKED || code == BN_DOUBLECLICKED || code == EN_CHANGE ||
           code == CBN_SELCHANGE || code == CBN_EDITCHANGE))
        Guarded(handler->second);
      return 0;
    }
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (OnNotify(*reinterpret_cast<NMHDR*>(lParam), result)) return result;
      break;
    }
    case DM_GETDEFID:
      // Enter presses the shown tab's action button unless a button has the focus.
      return MAKELRESULT(::GetDlgCtrlID(ShownTab().DefaultButton()), DC_HASDEFID);
    case WM_NEXTDLGCTL:
      // What a dialog does with it; this window is no dialog, so it does it itself.
      NextDialogControl(wParam, lParam);
      return 0;
    case kMarkDefaultMessage:
      MarkDefaultButton();
      return 0;
    case WM_ACTIVATE:
      if (!FRelinkTab) break;
      // As a dialog does: the focus comes back to where it was before a message, a file dialog
      // or another program took it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        SaveFocus();
      } else {
        RestoreFocus();
      }
      return 0;
    case WM_SETCURSOR:
      if (FBusy) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      LRESULT brush = 0;
      for (TTab* tab : Tabs())
        if (tab && tab->OnStaticColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                      brush))
          return brush;
      break;
    }
    case WM_DROPFILES:
      Guarded([&] { OnDrop(reinterpret_cast<HDROP>(wParam)); });
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are the system's own.
      if ((wParam & 0xFFF0) == kSysCommandAbout) {
        ShowAboutDialog(FWindow);
        return 0;
      }
      break;
    case kStepMessage: {
      std::unique_ptr<TStep> step(reinterpret_cast<TStep*>(lParam));
      (*step)();
      return 0;
    }
    case WM_CLOSE:
      if (OnClose()) ::DestroyWindow(FWindow);
      return 0;
    case WM_DESTROY: {
      FTaskbar.reset();
      // Steps still queued belong to this window and are freed with it.
      MSG pending;
      while (::PeekMessageW(&pending, FWindow, kStepMessage, kStepMessage, PM_REMOVE))
        std::unique_ptr<TStep>(reinterpret_cast<TStep*>(pending.lParam));
      if (FEndLoopOnDestroy) ::PostQuitMessage(0);
      return 0;
    }
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
      FWindow = nullptr;
      return 0;
    default:
      if (message == FTaskbarMessage && message != 0) {
        if (!FTaskbar) FTaskbar.emplace(FWindow);
        FTaskbar->ButtonCreated();
        return 0;
      }
      break;
  }
  return ::DefWindowProcW(FWindow, message, wParam, lParam);
}
