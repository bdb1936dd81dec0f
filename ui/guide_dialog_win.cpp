/*
 * Shows the guide, preferring the file beside the program over the text built into it. ShowGuide
 * looks for the file first; only when it is absent does it run a modal dialog, whose procedure
 * fills in the texts and closes on OK or Cancel.
 */
#include "ui/guide_dialog_win.h"

#include <string>

#include "base/text.h"
#include "storage/files/fs.h"
#include "system/own_resources.h"
#include "system/wide_win.h"
#include "ui/dialogs_win.h"
#include "ui/resource_ids.h"
#include "view/window_texts.h"

namespace {

INT_PTR CALLBACK GuideProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ::SetWindowTextW(dialog, ToWide(kGuideCaption).c_str());
      ::SetDlgItemTextW(dialog, IDC_GUIDE_TEXT,
                        ToWide(text::WithCrLf(OwnResourceData(IDR_GUIDE))).c_str());
      ::SetDlgItemTextW(dialog, IDOK, ToWide(kOkCaption).c_str());
      // On OK, so that Enter closes the box at once and the text is not shown selected; the
      // text is one Tab away to be scrolled with the keys.
      ::SetFocus(::GetDlgItem(dialog, IDOK));
      // FALSE tells the dialog manager to keep the focus set above; TRUE would let it choose the
      // control.
      return FALSE;
    case WM_COMMAND:
      if (EndDialogOnOkOrCancel(dialog, wParam)) return TRUE;
      break;
  }
  return FALSE;
}

}  // namespace

std::string GuideFileBesideProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    // A cut-off path returns the full buffer size, so only a smaller length proves the path
    // complete. Otherwise the buffer doubles, 260 to 520 characters, and the call repeats.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return JoinPath(ParentFolder(FromWide(path)), kGuideFileName);
}

void ShowGuide(HWND owner, const std::function<void(const std::string& file)>& openFile) {
  const std::string file = GuideFileBesideProgram();
  if (!file.empty() && IsFile(file)) {
    openFile(file);
    return;
  }
  ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_GUIDE), owner, GuideProc, 0);
}
