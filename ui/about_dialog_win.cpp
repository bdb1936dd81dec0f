/*
 * Fills a dialog template with the program's texts when the box opens and leaves the rest to the
 * system's modal loop. ShowAboutDialog returns only after the dialog procedure has ended the box
 * on OK or Cancel; the box's result is dropped, as there is nothing to choose.
 */
#include "ui/about_dialog_win.h"

#include <string>

#include "base/text.h"
#include "system/own_resources.h"
#include "system/wide_win.h"
#include "ui/dialogs_win.h"
#include "ui/resource_ids.h"
#include "view/window_texts.h"

namespace {

void SetText(HWND dialog, int id, std::string_view text) {
  ::SetDlgItemTextW(dialog, id, ToWide(text).c_str());
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      const TVersionStrings version = OwnVersionStrings();
      ::SetWindowTextW(dialog, ToWide(WithoutAccessMark(kAboutMenuCaption)).c_str());
      SetText(dialog, IDC_ABOUT_TITLE, VersionLine(version));
      SetText(dialog, IDC_ABOUT_TEXT,
              std::string(kAboutDescription) + "\r\n\r\n" + version.LegalCopyright);
      SetText(dialog, IDC_ABOUT_LICENCES_LABEL, kAboutLicencesLabel);
      SetText(dialog, IDC_ABOUT_LICENCES, text::WithCrLf(OwnResourceData(IDR_LICENCES)));
      SetText(dialog, IDOK, kOkCaption);
      // The focus starts on OK, so that Enter closes the box at once and the notices are not
      // shown selected.
      ::SetFocus(::GetDlgItem(dialog, IDOK));
      // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
      // focus to its own default control.
      return FALSE;
    }
    case WM_COMMAND:
      if (EndDialogOnOkOrCancel(dialog, wParam)) return TRUE;
      break;
  }
  return FALSE;
}

}  // namespace

void ShowAboutDialog(HWND owner) {
  ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutProc, 0);
}
