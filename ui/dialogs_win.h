#pragma once
// The window's modal dialogs: messages in three kinds with German captions and buttons on any
// Windows language (task dialogs with buttons of our own), the general error box, and the save
// and open dialogs for packages.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "view/window_texts.h"

enum class TDialogKind { Warning, Error, Information };

struct TDialogButton {
  int Id = IDOK;
  std::string_view Caption;  // "&" marks the access key; a constant of the program
};

// Centred on owner, with the kind's icon and caption ("Warnung", "Fehler", "Informationen");
// returns the id of the button pressed, or IDCANCEL when the dialog was closed.
int ShowMessageDialog(HWND owner, TDialogKind kind, std::string_view text,
                      const std::vector<TDialogButton>& buttons = {{IDOK, kOkCaption}});

// A message dialog that can be changed while it is open, to another text and other buttons (a
// new page of the same dialog): for a question that an event answers meanwhile. Show is modal;
// ChangeTo is called from the owner's thread while the dialog runs (from a step its message
// loop handles), and Show then returns the id of a button of the new page.
class TMessageDialog {
public:
  TMessageDialog(TDialogKind AKind, std::string AText, std::vector<TDialogButton> AButtons);
  ~TMessageDialog();
  TMessageDialog(const TMessageDialog&) = delete;
  TMessageDialog& operator=(const TMessageDialog&) = delete;

  int Show(HWND owner);
  bool IsOpen() const { return FDialog != nullptr; }
  void ChangeTo(TDialogKind kind, std::string text, std::vector<TDialogButton> buttons);

  struct TPage;

private:
  // Every page stays until the dialog has ended: the open dialog reads its page's texts.
  std::vector<std::unique_ptr<TPage>> FPages;
  HWND FOwner = nullptr;
  HWND FDialog = nullptr;
};

// The report of a package check whose problems do not fit a message: a dialog with the verdict
// on top, every problem in a read-only list that scrolls, and OK; as large as the screen
// allows. Modal, centred on owner; OK, Enter and Escape close it.
void ShowReportDialog(HWND owner, TDialogKind kind, const std::string& verdict,
                      const std::string& lines);

// For the procedure of a modal dialog whose only buttons are OK (and Escape): ends the dialog
// on IDOK or IDCANCEL of a WM_COMMAND's wParam and says whether it did.
bool EndDialogOnOkOrCancel(HWND dialog, WPARAM wParam);

// The box for an exception that escaped a handler: caption "Mappenzug", stop icon, "OK", the
// message with its full stop.
void ShowErrorBox(HWND owner, const std::string& message);

// The save dialog of an export: "ZIP-Datei (*.zip)", default extension "zip", the proposed
// name in the initial folder, confirmation before a file is replaced. The chosen full path,
// or none when the user cancelled.
std::optional<std::string> AskPackageToSave(HWND owner, const std::string& proposedName,
                                            const std::string& initialFolder);

// The open dialog of the import tab: the chosen file (which need not exist), or none.
std::optional<std::string> AskPackageToOpen(HWND owner, const std::string& initialFolder);

// The folder dialog (a folder of the file system, not a file), opened in initialFolder when that
// is a folder: the chosen full path, or none when the user cancelled.
std::optional<std::string> AskFolder(HWND owner, const std::string& title,
                                     const std::string& initialFolder);

// Asks the user to quit Claude while it runs ("Wiederholen", "Ignorieren", "Abbrechen"), before
// a job that writes Claude's folders; false when the user cancelled. question says what
// "Ignorieren" does.
bool AskToQuitClaude(HWND owner, const std::string& question = kClaudeRunningQuestion);
