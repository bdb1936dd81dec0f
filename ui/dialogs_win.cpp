#include "ui/dialogs_win.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shobjidl.h>

#include <algorithm>
#include <memory>

#include "storage/local/running.h"
#include "system/com_win.h"
#include "system/wide_win.h"
#include "ui/resource_ids.h"
#include "view/window_texts.h"

namespace {

// Label and pattern each end in a null and the list ends in one more, which the literal's own
// terminator supplies.
constexpr wchar_t kZipFilter[] = L"ZIP-Datei (*.zip)\0*.zip\0";

std::string CaptionOf(TDialogKind kind) {
  switch (kind) {
    case TDialogKind::Warning:
      return "Warnung";
    case TDialogKind::Error:
      return "Fehler";
    case TDialogKind::Information:
      break;
  }
  return "Informationen";
}

PCWSTR IconOf(TDialogKind kind) {
  switch (kind) {
    case TDialogKind::Warning:
      return TD_WARNING_ICON;
    case TDialogKind::Error:
      return TD_ERROR_ICON;
    case TDialogKind::Information:
      break;
  }
  return TD_INFORMATION_ICON;
}

}  // namespace

// A task dialog's configuration with the texts it points into.
struct TMessageDialog::TPage {
  std::wstring Title;
  std::wstring Content;
  std::vector<std::wstring> Captions;
  std::vector<TASKDIALOG_BUTTON> Buttons;
  TASKDIALOGCONFIG Config{};

  TPage(const std::string& ACaption, PCWSTR AIcon, const std::string& AText,
        const std::vector<TDialogButton>& AButtons)
      : Title(ToWide(ACaption)), Content(ToWide(AText)) {
    for (const auto& b : AButtons) Captions.push_back(ToWide(b.Caption));
    for (std::size_t i = 0; i < AButtons.size(); ++i)
      Buttons.push_back({AButtons[i].Id, Captions[i].c_str()});
    Config.cbSize = sizeof Config;
    // Closing the dialog (Esc, the close box) counts as cancelling.
    Config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW | TDF_ALLOW_DIALOG_CANCELLATION;
    Config.pszWindowTitle = Title.c_str();
    Config.pszMainIcon = AIcon;
    Config.pszContent = Content.c_str();
    Config.cButtons = static_cast<UINT>(Buttons.size());
    Config.pButtons = Buttons.data();
    Config.nDefaultButton = Buttons.empty() ? IDOK : Buttons.front().nButtonID;
  }
};

namespace {

int ShowTaskDialog(HWND owner, const std::string& caption, PCWSTR icon, const std::string& text,
                   const std::vector<TDialogButton>& buttons) {
  TMessageDialog::TPage page(caption, icon, text, buttons);
  page.Config.hwndParent = owner;
  int pressed = IDCANCEL;
  if (FAILED(::TaskDialogIndirect(&page.Config, &pressed, nullptr, nullptr))) return IDCANCEL;
  return pressed;
}

std::optional<std::string> AskFile(HWND owner, const std::string& proposedName,
                                   const std::string& initialFolder, bool save) {
  std::wstring file = ToWide(proposedName);
  // The dialog reads the proposed name from this buffer and writes the chosen path over it, so it
  // needs room for a long path; an empty name leaves the field blank.
  file.resize(32768, L'\0');
  const std::wstring folder = ToWide(initialFolder);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kZipFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.c_str();
  // The current folder of the program stays as it was: relative names given later are the
  // user's, not the dialog's.
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (save) {
    dialog.lpstrDefExt = L"zip";
    dialog.Flags |= OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  }
  const BOOL chosen = save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
  if (!chosen) return std::nullopt;
  // c_str() ends the path at its first null; converting the whole string would take in the rest of
  // the 32768 characters.
  return FromWide(file.c_str());
}

}  // namespace

int ShowMessageDialog(HWND owner, TDialogKind kind, std::string_view text,
                      const std::vector<TDialogButton>& buttons) {
  return ShowTaskDialog(owner, CaptionOf(kind), IconOf(kind), std::string(text), buttons);
}

TMessageDialog::TMessageDialog(TDialogKind AKind, std::string AText,
                               std::vector<TDialogButton> AButtons) {
  FPages.push_back(std::make_unique<TPage>(CaptionOf(AKind), IconOf(AKind), AText, AButtons));
}

TMessageDialog::~TMessageDialog() = default;

int TMessageDialog::Show(HWND owner) {
  FOwner = owner;
  TASKDIALOGCONFIG& config = FPages.front()->Config;
  config.hwndParent = owner;
  config.pfCallback = [](HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR data) -> HRESULT {
    auto* self = reinterpret_cast<TMessageDialog*>(data);
    if (notification == TDN_CREATED) self->FDialog = dialog;
    if (notification == TDN_DESTROYED) self->FDialog = nullptr;
    return S_OK;
  };
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(this);
  int pressed = IDCANCEL;
  const HRESULT shown = ::TaskDialogIndirect(&config, &pressed, nullptr, nullptr);
  FDialog = nullptr;
  return FAILED(shown) ? IDCANCEL : pressed;
}

void TMessageDialog::ChangeTo(TDialogKind kind, std::string text,
                              std::vector<TDialogButton> buttons) {
  if (!FDialog) return;
  auto page = std::make_unique<TPage>(CaptionOf(kind), IconOf(kind), text, buttons);
  page->Config.hwndParent = FOwner;
  page->Config.pfCallback = FPages.front()->Config.pfCallback;
  page->Config.lpCallbackData = reinterpret_cast<LONG_PTR>(this);
  TPage& shown = *page;
  FPages.push_back(std::move(page));
  ::SendMessageW(FDialog, TDM_NAVIGATE_PAGE, 0, reinterpret_cast<LPARAM>(&shown.Config));
  // Not every version of the task dialog takes the new page's title.
  ::SetWindowTextW(FDialog, shown.Title.c_str());
}

namespace {

struct TReportTexts {
  std::string Caption;
  TDialogKind Kind;
  const std::string& Verdict;
  const std::string& Lines;
};

PCWSTR SystemIconOf(TDialogKind kind) {
  switch (kind) {
    case TDialogKind::Warning:
      return IDI_WARNING;
    case TDialogKind::Error:
      return IDI_ERROR;
    case TDialogKind::Information:
      break;
  }
  return IDI_INFORMATION;
}

// The list gives up height where the dialog would not fit the screen, and OK moves up with it.
void FitToScreen(HWND dialog) {
  RECT bounds{};
  ::GetWindowRect(dialog, &bounds);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  const int excess = (bounds.bottom - bounds.top) - (work.bottom - work.top);
  if (excess > 0) {
    const HWND list = ::GetDlgItem(dialog, IDC_REPORT_LINES);
    const HWND ok = ::GetDlgItem(dialog, IDOK);
    RECT listRect{}, okRect{};
    ::GetWindowRect(list, &listRect);
    ::GetWindowRect(ok, &okRect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&listRect), 2);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&okRect), 2);
    ::SetWindowPos(list, nullptr, 0, 0, listRect.right - listRect.left,
                   std::max(0L, listRect.bottom - listRect.top - excess),
                   SWP_NOMOVE | SWP_NOZORDER);
    ::SetWindowPos(ok, nullptr, okRect.left, okRect.top - excess, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    bounds.bottom -= excess;
  }
  // Centred on the owner as far as the screen lets it be.
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  RECT owner = work;
  if (const HWND parent = ::GetWindow(dialog, GW_OWNER)) ::GetWindowRect(parent, &owner);
  const int left = std::clamp(static_cast<int>((owner.left + owner.right - width) / 2),
                              static_cast<int>(work.left),
                              static_cast<int>(std::max(work.left, work.right - width)));
  const int top = std::clamp(static_cast<int>((owner.top + owner.bottom - height) / 2),
                             static_cast<int>(work.top),
                             static_cast<int>(std::max(work.top, work.bottom - height)));
  ::SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK ReportProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto& texts = *reinterpret_cast<const TReportTexts*>(lParam);
      ::SetWindowTextW(dialog, ToWide(texts.Caption).c_str());
      ::SendDlgItemMessageW(
          dialog, IDC_REPORT_ICON, STM_SETICON,
          reinterpret_cast<WPARAM>(::LoadIconW(nullptr, SystemIconOf(texts.Kind))), 0);
      ::SetDlgItemTextW(dialog, IDC_REPORT_VERDICT, ToWide(texts.Verdict).c_str());
      ::SetDlgItemTextW(dialog, IDC_REPORT_LINES, ToWide(texts.Lines).c_str());
      ::SetDlgItemTextW(dialog, IDOK, ToWide(kOkCaption).c_str());
      FitToScreen(dialog);
      // The focus starts on OK, so that Enter closes the report at once and the list is not
      // shown selected; Tab reaches the list to scroll it.
      ::SetFocus(::GetDlgItem(dialog, IDOK));
      return FALSE;
    }
    case WM_COMMAND:
      if (EndDialogOnOkOrCancel(dialog, wParam)) return TRUE;
      break;
  }
  return FALSE;
}

}  // namespace

bool EndDialogOnOkOrCancel(HWND dialog, WPARAM wParam) {
  if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return false;
  ::EndDialog(dialog, LOWORD(wParam));
  return true;
}

void ShowReportDialog(HWND owner, TDialogKind kind, const std::string& verdict,
                      const std::string& lines) {
  const TReportTexts texts{CaptionOf(kind), kind, verdict, lines};
  ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_REPORT), owner, ReportProc,
                    reinterpret_cast<LPARAM>(&texts));
}

void ShowErrorBox(HWND owner, const std::string& message) {
  ShowTaskDialog(owner, std::string(kAppTitle), TD_ERROR_ICON, WithFullStop(message),
                 {{IDOK, kOkCaption}});
}

std::optional<std::string> AskPackageToSave(HWND owner, const std::string& proposedName,
                                            const std::string& initialFolder) {
  return AskFile(owner, proposedName, initialFolder, true);
}

std::optional<std::string> AskPackageToOpen(HWND owner, const std::string& initialFolder) {
  return AskFile(owner, "", initialFolder, false);
}

std::optional<std::string> AskFolder(HWND owner, const std::string& title,
                                     const std::string& initialFolder) {
  // COM is the window thread's (TComApartment); without it there is no dialog to show.
  TComPtr<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, dialog.PutVoid())))
    return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // The current folder of the program stays as it was, as with the package dialogs.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
  dialog->SetTitle(ToWide(title).c_str());
  if (!initialFolder.empty()) {
    TComPtr<IShellItem> folder;
    if (SUCCEEDED(::SHCreateItemFromParsingName(ToWide(initialFolder).c_str(), nullptr,
                                                IID_IShellItem, folder.PutVoid())))
      dialog->SetFolder(folder.Get());
  }
  // Cancelling is a failure too.
  if (FAILED(dialog->Show(owner))) return std::nullopt;
  TComPtr<IShellItem> chosen;
  if (FAILED(dialog->GetResult(chosen.Put()))) return std::nullopt;
  PWSTR name = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &name))) return std::nullopt;
  const std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned(name, &::CoTaskMemFree);
  return FromWide(owned.get());
}

bool AskToQuitClaude(HWND owner, const std::string& question) {
  while (IsClaudeRunning()) {
    const int choice = ShowMessageDialog(
        owner, TDialogKind::Warning, question,
        {{IDRETRY, "&Wiederholen"}, {IDIGNORE, "&Ignorieren"}, {IDCANCEL, "Abbrechen"}});
    if (choice == IDIGNORE) return true;
    if (choice != IDRETRY) return false;
  }
  return true;
}
