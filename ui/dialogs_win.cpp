#include "ui/dialogs_win.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shobjidl.h>

#include <memory>

#include "storage/local/running.h"
#include "system/com_win.h"
#include "system/wide_win.h"
#include "ui/window_texts.h"

namespace {

constexpr wchar_t kZipFilter[] = L"ZIP-Datei (*.zip)\0*.zip\0";

int ShowTaskDialog(HWND owner, const std::string& caption, PCWSTR icon, const std::string& text,
                   const std::vector<TDialogButton>& buttons) {
  const std::wstring title = ToWide(caption);
  const std::wstring content = ToWide(text);
  std::vector<std::wstring> captions;
  for (const auto& b : buttons) captions.push_back(ToWide(b.Caption));
  std::vector<TASKDIALOG_BUTTON> own;
  for (std::size_t i = 0; i < buttons.size(); ++i) own.push_back({buttons[i].Id, captions[i].c_str()});
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  // Closing the dialog (Esc, the close box) counts as cancelling.
  config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW | TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = icon;
  config.pszContent = content.c_str();
  config.cButtons = static_cast<UINT>(own.size());
  config.pButtons = own.data();
  config.nDefaultButton = own.empty() ? IDOK : own.front().nButtonID;
  int pressed = IDCANCEL;
  if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return IDCANCEL;
  return pressed;
}

std::optional<std::string> AskFile(HWND owner, const std::string& proposedName,
                                   const std::string& initialFolder, bool save) {
  std::wstring file = ToWide(proposedName);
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
  return FromWide(file.c_str());
}

}  // namespace

int ShowMessageDialog(HWND owner, TDialogKind kind, const std::string& text,
                      const std::vector<TDialogButton>& buttons) {
  switch (kind) {
    case TDialogKind::Warning:
      return ShowTaskDialog(owner, "Warnung", TD_WARNING_ICON, text, buttons);
    case TDialogKind::Error:
      return ShowTaskDialog(owner, "Fehler", TD_ERROR_ICON, text, buttons);
    case TDialogKind::Information:
      break;
  }
  return ShowTaskDialog(owner, "Informationen", TD_INFORMATION_ICON, text, buttons);
}

void ShowErrorBox(HWND owner, const std::string& message) {
  ShowTaskDialog(owner, std::string(kAppTitle), TD_ERROR_ICON, WithFullStop(message),
                 {{IDOK, std::string(kOkCaption)}});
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

bool ClaudeHasEnded(HWND owner, const std::string& question) {
  while (IsClaudeRunning()) {
    const int choice = ShowMessageDialog(
        owner, TDialogKind::Warning, question,
        {{IDRETRY, "&Wiederholen"}, {IDIGNORE, "&Ignorieren"}, {IDCANCEL, "Abbrechen"}});
    if (choice == IDIGNORE) return true;
    if (choice != IDRETRY) return false;
  }
  return true;
}
