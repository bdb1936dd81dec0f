#pragma once
// Driving the real window in-process as a user would: messages to the real controls, the
// message queue pumped while jobs run, and dialogs found and answered by a second thread.
#include <windows.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace windowtest {

// Handles the thread's messages until done() holds; false after timeoutMs without it.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000);
void Pump();

// The texts of every row of a report list view as the user sees them, and its check boxes.
std::vector<std::vector<std::string>> ListRows(HWND list);
std::vector<bool> ListChecks(HWND list);
// Selects the row and presses the space bar in the list, as a keyboard user ticks a row.
void TickRowByKey(HWND list, int row);
// Clicks the row's check box with the mouse.
void TickRowByClick(HWND list, int row);

// Types the text into an edit control (the whole text replaced, as one change).
void TypeText(HWND edit, const std::string& text);
// Handles the thread's messages as the program's loop does, with the dialog keys (Tab, Enter,
// arrows) of the window that holds each message's target.
void PumpDialogKeys();
// Presses a key in the focused control target, through the dialog keys; shift held when asked.
void PressKey(HWND target, UINT key, bool shift = false);

// Real key presses: the keyboard input of the window system (SendInput), which reaches the
// focus of the foreground window and sets the key state that Ctrl+Tab, Shift+Tab and Alt+letter
// depend on, handled by the program's dialog keys. The window must be in front first.
void BringToFront(HWND window);
// Presses the keys in order and releases them in reverse: {VK_CONTROL, VK_TAB} is Ctrl+Tab.
void PressKeys(std::initializer_list<WORD> keys);
// Types text on the keyboard, one character after the other.
void TypeOnKeyboard(const std::string& text);
// What the window system reports of a thread's windows: its focus, its active window.
GUITHREADINFO GuiThreadInfo(DWORD thread);
// The window that has the keyboard focus on this thread, as the window system reports it.
HWND Focus();
// Types text into target one character at a time, as the keyboard does; afterEach sees the
// text typed so far after every character has been handled.
void TypeKeys(HWND target, const std::string& text,
              const std::function<void(const std::string& typed)>& afterEach = {});
// Presses a button (or check box) as a click does.
void Click(HWND button);
std::string Text(HWND window);
// Every window below parent, children of children too.
std::vector<HWND> Children(HWND parent);

// Waits on a thread of its own for a dialog of this process whose caption is caption (empty:
// any dialog), keeps the texts it shows, and answers it: presses the button whose caption (the
// "&" left out) is button, or, for a file dialog, types fileName and confirms. before runs on
// that thread once the dialog is found, before it is answered.
class TDialogAnswer {
public:
  static std::unique_ptr<TDialogAnswer> Press(std::string caption, std::string button,
                                              std::function<void()> before = {});
  static std::unique_ptr<TDialogAnswer> SaveAs(std::string fileName);
  TDialogAnswer() = default;
  ~TDialogAnswer();
  TDialogAnswer(const TDialogAnswer&) = delete;
  TDialogAnswer& operator=(const TDialogAnswer&) = delete;

  // Waits until the dialog was answered (or the time ran out); true when it was.
  bool Answered(int timeoutMs = 20000);
  // The caption and texts of the dialog, one per line.
  std::string Texts() const;

private:
  void Run(std::string caption, std::string button, std::string fileName,
           std::function<void()> before);

  std::thread FThread;
  std::atomic<bool> FDone{false};
  std::atomic<bool> FStop{false};
  std::atomic<bool> FExited{false};
  std::string FTexts;
};

}  // namespace windowtest
