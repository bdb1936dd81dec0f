// The main window: creation, fonts and DPI, layout, tabs, the busy state, the background job,
// dropped files, the command line and closing.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "base/error.h"
#include "storage/files/fs.h"
#include "storage/local/locations.h"
#include "storage/package/progress.h"
#include "system/environment.h"
#include "system/wide_win.h"
#include "ui/dialogs_win.h"
#include "ui/form_win.h"
#include "ui/window_texts.h"

namespace {

constexpr wchar_t kFormClass[] = L"MappenzugMainForm";
constexpr wchar_t kPageClass[] = L"MappenzugTabPage";
constexpr UINT kStepMessage = WM_APP + 1;
constexpr int kDropPathBuffer = 1041;  // so a path of at most 1,040 characters is taken

TMainForm::TImpl* ImplOf(HWND window) {
  return reinterpret_cast<TMainForm::TImpl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* impl = static_cast<TMainForm::TImpl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    impl->FWindow = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
  }
  if (TMainForm::TImpl* impl = ImplOf(window)) return impl->OnMessage(message, wParam, lParam);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// A tab's page: its controls report to the main window, which handles them all.
LRESULT CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
      return ::SendMessageW(::GetParent(page), message, wParam, lParam);
    default:
      return ::DefWindowProcW(page, message, wParam, lParam);
  }
}

void RegisterClasses(HINSTANCE instance) {
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = FormProc;
  form.hInstance = instance;
  form.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  form.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.lpszClassName = kFormClass;
  ::RegisterClassExW(&form);  // a second window of the same class finds it registered
  WNDCLASSEXW page = form;
  page.lpfnWndProc = PageProc;
  page.hIcon = nullptr;
  page.lpszClassName = kPageClass;
  ::RegisterClassExW(&page);
}

void MoveTo(HWND window, const TRect& r, int extraHeight = 0) {
  ::SetWindowPos(window, nullptr, r.Left, r.Top, r.Width(), r.Height() + extraHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void LayoutChildren(const TLayoutNode& node, const TRect& area, int dpi) {
  std::vector<TDockItem> items;
  for (const auto& child : node.Children) items.push_back(child->Dock);
  const std::vector<TRect> rects = DockLayout(area, node.Padding, items, dpi);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const TLayoutNode& child = *node.Children[i];
    if (child.Window) MoveTo(child.Window, rects[i], Scale(child.DropDownHeight, dpi));
    if (child.Children.empty()) continue;
    const TRect& r = rects[i];
    LayoutChildren(child, child.OwnsChildren ? TRect{0, 0, r.Width(), r.Height()} : r, dpi);
  }
}

void ShowWindows(const TLayoutNode& node, bool visible) {
  if (node.Window) ::ShowWindow(node.Window, visible ? SW_SHOW : SW_HIDE);
  // A panel's children come and go with it.
  if (node.Window && node.OwnsChildren) return;
  for (const auto& child : node.Children)
    if (!visible || child->Dock.Visible) ShowWindows(*child, visible);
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

}  // namespace

void ShowNode(TLayoutNode& node, bool visible) {
  node.Dock.Visible = visible;
  ShowWindows(node, visible);
}

TLayoutNode& TLayoutNode::Add(const TDockItem& dock, HWND window) {
  auto child = std::make_unique<TLayoutNode>();
  child->Dock = dock;
  child->Window = window;
  Children.push_back(std::move(child));
  return *Children.back();
}

// --- Construction ---------------------------------------------------------------------------

TMainForm::TMainForm(TFormSeams seams) : FImpl(std::make_unique<TImpl>()) {
  FImpl->Seams = std::move(seams);
  if (!FImpl->Seams.ShowInExplorer) FImpl->Seams.ShowInExplorer = ShowInExplorer;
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
  FImpl->Guarded([&] { FImpl->OpenPackage(fileName); });
}

std::string TMainForm::PackageFile() const {
  return FImpl->FPackage ? FImpl->FPackage->ZipFile() : std::string();
}

void TMainForm::TImpl::Create() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterClasses(instance);
  FLoc = TLocations::Current();
  // The window is created at its design size for 96 DPI and then sized for its monitor.
  FWindow = ::CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, ToWide(std::string(kMainCaption)).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              1000, 660, nullptr, nullptr, instance, this);
  if (!FWindow) throw TError("Das Fenster kann nicht angelegt werden.");
  FDpi = static_cast<int>(::GetDpiForWindow(FWindow));
  if (FDpi <= 0) FDpi = 96;
  FTabs = CreateControl(FWindow, WC_TABCONTROLW, "", WS_TABSTOP | WS_CLIPSIBLINGS, kIdTabs);
  for (const char* caption : {"Exportieren", "Importieren"}) {
    const std::wstring text = ToWide(caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(FTabs, TCM_INSERTITEMW, ::SendMessageW(FTabs, TCM_GETITEMCOUNT, 0, 0),
                   reinterpret_cast<LPARAM>(&item));
  }
  for (HWND* page : {&FExportPage, &FImportPage}) {
    *page = ::CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                              0, 0, FWindow, nullptr, instance, nullptr);
    // Above the tab control, whose body it covers.
    ::SetWindowPos(*page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  BuildExportTab();
  BuildImportTab();
  ApplyFonts();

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
  ReloadSessions();
}

HWND TMainForm::TImpl::CreateControl(HWND page, const wchar_t* windowClass, const std::string& text,
                                     DWORD style, int id, DWORD exStyle) {
  HWND control = ::CreateWindowExW(exStyle, windowClass, ToWide(text).c_str(),
                                   WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, page,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
  if (!control) throw TError("Das Fenster kann nicht angelegt werden.");
  return control;
}

HWND TMainForm::TImpl::CreatePanel(HWND parent, int id) {
  HWND panel = ::CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPSIBLINGS,
                                 0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 ::GetModuleHandleW(nullptr), nullptr);
  if (!panel) throw TError("Das Fenster kann nicht angelegt werden.");
  return panel;
}

TLayoutNode& TMainForm::TImpl::AddBar(TLayoutNode& parent, TDock side) {
  TLayoutNode& bar = parent.Add(Docked(side, 34));
  bar.Padding = {6, 4, 6, 4};
  return bar;
}

HWND TMainForm::TImpl::AddButton(HWND page, TLayoutNode& bar, const std::string& caption,
                                 TDock side, int width, int id, std::function<void()> onClick,
                                 bool isDefault) {
  HWND button = CreateControl(page, WC_BUTTONW, caption,
                              WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), id);
  bar.Add(Docked(side, width, {3, 0, 3, 0}), button);
  FCommands[id] = std::move(onClick);
  return button;
}

HWND TMainForm::TImpl::AddCheckBox(HWND page, TLayoutNode& bar, const std::string& caption,
                                   int width, bool ticked, int id, std::function<void()> onClick) {
  HWND box = CreateControl(page, WC_BUTTONW, caption, WS_TABSTOP | BS_AUTOCHECKBOX, id);
  ::SendMessageW(box, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
  bar.Add(Docked(TDock::Left, width, {3, 0, 6, 0}), box);
  if (onClick) FCommands[id] = std::move(onClick);
  return box;
}

HWND TMainForm::TImpl::AddLabel(HWND page, TLayoutNode& parent, const TDockItem& dock,
                                const std::string& text, int id, DWORD style) {
  HWND label = CreateControl(page, WC_STATICW, text, SS_NOPREFIX | style, id);
  parent.Add(dock, label);
  return label;
}

void TMainForm::TImpl::ApplyFonts() {
  const auto make = [&](int points) {
    return TGdiHandle(::CreateFontW(-::MulDiv(points, FDpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                    FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                    CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI"));
  };
  FFont = make(9);
  FHintFont = make(14);
  for (HWND child : Descendants(FWindow)) {
    const HGDIOBJ font = child == FDropHint ? FHintFont.Get() : FFont.Get();
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (FRules) FRules->ApplyDpi(FDpi);
}

int TMainForm::TImpl::DesignTextWidth(HWND control, const std::string& text) const {
  const HDC dc = ::GetDC(control);
  const HGDIOBJ previous = ::SelectObject(dc, FFont.Get());
  const std::wstring wide = ToWide(text);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
  ::SelectObject(dc, previous);
  ::ReleaseDC(control, dc);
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
  const TRect page{body.left, body.top, std::max(body.right, body.left), std::max(body.bottom, body.top)};
  for (auto [window, root] : {std::pair{FExportPage, &FExportRoot}, std::pair{FImportPage, &FImportRoot}}) {
    MoveTo(window, page);
    LayoutChildren(*root, {0, 0, page.Width(), page.Height()}, FDpi);
  }
}

void TMainForm::TImpl::ShowPage(int index) {
  ::SendMessageW(FTabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ::ShowWindow(FExportPage, index == 0 ? SW_SHOW : SW_HIDE);
  ::ShowWindow(FImportPage, index == 1 ? SW_SHOW : SW_HIDE);
}

void TMainForm::TImpl::SetBusy(bool value) {
  FBusy = value;
  for (HWND button : {FExportButton, FImportButton})
    if (button) ::EnableWindow(button, !value);
  // The cursor follows at once, not only at the next mouse move.
  ::SetCursor(::LoadCursorW(nullptr, value ? IDC_APPSTARTING : IDC_ARROW));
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

void TMainForm::TImpl::StartJob(std::function<void(const TProgressProc&)> work, HWND status,
                                std::function<void(const std::string& error)> done) {
  if (FWorker.joinable()) FWorker.join();
  SetBusy(true);
  // The worker reads nothing of the window but its handle, taken now.
  const HWND window = FWindow;
  FWorker = std::thread([this, window, work = std::move(work), status, done = std::move(done)] {
    const TProgressProc progress = [window, status](const std::string& text) {
      Post(window, std::make_unique<TStep>([status, text] { SetWindowTextUtf8(status, text); }));
    };
    std::string error;
    try {
      work(progress);
    } catch (const std::exception& e) {
      error = e.what();
      if (error.empty()) error = "Unbekannter Fehler";
    }
    // The completion step runs after every progress step: posted steps keep their order.
    Post(window, std::make_unique<TStep>([this, done, error] {
      if (FWorker.joinable()) FWorker.join();
      SetBusy(false);
      Guarded([&] { done(error); });
      if (FCloseWhenDone) ::DestroyWindow(FWindow);
    }));
  });
}

// --- Messages -------------------------------------------------------------------------------

bool TMainForm::TImpl::OnClose() {
  if (!FBusy) return true;
  // Ending now would leave a package or an import half done: the job finishes first.
  const int choice = ShowMessageDialog(
      FWindow, TDialogKind::Warning,
      std::string(kCloseWhileBusyQuestion),
      {{IDYES, "&Schließen, sobald fertig"}, {IDCANCEL, "&Offen lassen"}});
  if (choice == IDYES) {
    // The job may have ended while the question was open.
    if (!FBusy) return true;
    FCloseWhenDone = true;
    SetWindowTextUtf8(FWindow, std::string(kMainCaption) + " (schließt nach dem Ende der Arbeit)");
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
  OpenPackage(FullPath(FromWide(std::wstring_view(path, length))));
}

LRESULT TMainForm::TImpl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Every creation of the native window registers it as a drop target anew.
      ::DragAcceptFiles(FWindow, TRUE);
      return 0;
    case WM_SIZE:
      if (FTabs) Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {Scale(760, FDpi), Scale(480, FDpi)};
      return 0;
    }
    case WM_DPICHANGED: {
      FDpi = HIWORD(wParam);
      ApplyFonts();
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
      const auto handler = FCommands.find(id);
      if (handler != FCommands.end() && handler->second &&
          (code == BN_CLICKED || code == EN_CHANGE || code == CBN_SELCHANGE))
        Guarded(handler->second);
      return 0;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->hwndFrom == FTabs && header->code == TCN_SELCHANGE) {
        const int page = static_cast<int>(::SendMessageW(FTabs, TCM_GETCURSEL, 0, 0));
        ShowPage(page);
        if (page == 1 && !FBusy) Guarded([this] { RefreshAccounts(); });
        return 0;
      }
      LRESULT result = 0;
      if (header->hwndFrom == FExportList && FExportView->OnNotify(*header, result)) return result;
      if (header->hwndFrom == FImportList && FImportView->OnNotify(*header, result)) return result;
      break;
    }
    case DM_GETDEFID: {
      // Enter presses the shown tab's action button.
      const bool exportTab = ::SendMessageW(FTabs, TCM_GETCURSEL, 0, 0) == 0;
      const int id = exportTab ? kIdExportButton : kIdImportButton;
      return MAKELRESULT(id, DC_HASDEFID);
    }
    case WM_SETCURSOR:
      if (FBusy) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == FDropHint) {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, RGB(128, 128, 128));
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_DROPFILES:
      Guarded([&] { OnDrop(reinterpret_cast<HDROP>(wParam)); });
      return 0;
    case kStepMessage: {
      std::unique_ptr<TStep> step(reinterpret_cast<TStep*>(lParam));
      (*step)();
      return 0;
    }
    case WM_CLOSE:
      if (OnClose()) ::DestroyWindow(FWindow);
      return 0;
    case WM_DESTROY: {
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
      break;
  }
  return ::DefWindowProcW(FWindow, message, wParam, lParam);
}

int RunMessageLoop(TMainForm& form) {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    const HWND window = form.Handle();
    if (window && message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
        (::GetKeyState(VK_CONTROL) & 0x8000)) {
      // Ctrl+Tab and Ctrl+Shift+Tab switch tabs, as in every tabbed Windows dialog.
      const HWND tabs = form.Control(kIdTabs);
      const int next = (static_cast<int>(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) + 1) % 2;
      ::SendMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>(next), 0);
      continue;
    }
    if (window && ::IsDialogMessageW(window, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
