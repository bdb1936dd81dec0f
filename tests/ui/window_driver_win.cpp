/*
 * Drives real controls from the test's thread: messages are sent or posted to a control, then that
 * thread's queue is pumped so the effects are handled before the call returns. Pump dispatches
 * messages as they come, while PumpDialogKeys first offers them to TranslateFormKeys. A modal
 * dialog blocks the test's thread, so TDialogAnswer starts Run on a second thread, which looks for
 * the dialog with FindDialog and answers it. The two threads share the atomic flags and FTexts.
 * Start the answer before the action that opens the dialog.
 */
#include "tests/ui/window_driver_win.h"

#include <commctrl.h>

#include <chrono>
#include <iterator>
#include <memory>

#include "system/wide_win.h"
#include "ui/uHaupt.h"

namespace windowtest {
namespace {

// The text the system keeps for a window, read without a message to its thread: the thread
// that answers dialogs must never wait for the test's thread, which may be waiting for it.
std::string StoredText(HWND window) {
  // Zeroed, so a window without text gives an empty string; text past 1023 characters is cut.
  wchar_t text[1024] = {};
  ::InternalGetWindowText(window, text, 1024);
  return FromWide(text);
}

using TClock = std::chrono::steady_clock;

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return FromWide(name);
}

std::string WithoutAccessKey(std::string caption) {
  // Both sides of a comparison pass through here, so "&Save" and "Save" match.
  std::erase(caption, '&');
  return caption;
}

// Carries the criteria into one EnumWindows pass and the result out of it.
struct TSearch {
  DWORD Process;
  std::string Caption;
  std::string Button;  // the dialog must have it, when given
  HWND Found = nullptr;
};

std::string WithoutAccessKey(std::string caption);

// TRUE goes on to the next top-level window, FALSE ends the enumeration, so the first match wins.
BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<TSearch*>(data);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  // "#32770" is the window class of the system's dialog boxes. Other processes' dialogs are passed
  // over, as are hidden ones.
  if (process != search.Process || !::IsWindowVisible(window) || ClassOf(window) != "#32770")
    return TRUE;
  if (!search.Caption.empty() && StoredText(window) != search.Caption) return TRUE;
  if (!search.Button.empty()) {
    bool has = false;
    for (HWND child : Children(window))
      has = has || (ClassOf(child) == "Button" &&
                    WithoutAccessKey(StoredText(child)) == WithoutAccessKey(search.Button));
    if (!has) return TRUE;
  }
  search.Found = window;
  return FALSE;
}

}  // namespace

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) {
        // The lambda captures nothing, as a system callback must, so the vector travels through
        // LPARAM.
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = TClock::now() + std::chrono::milliseconds(timeoutMs);
  // done() is tested before the clock, so a condition that already holds succeeds even with a
  // timeout of 0. Another thread may change it without any message arriving, hence the wait below
  // lasts at most 10 ms.
  while (!done()) {
    if (TClock::now() > end) return false;
    Pump();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

std::string Text(HWND window) {
  // One more than the length leaves room for the terminator. The reported length may exceed the
  // real one, so the resize below trims to the count actually copied.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return FromWide(text);
}

std::vector<std::vector<std::string>> ListRows(HWND list) {
  const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  // The column count comes from the list's header control; column 0 is the item itself, the others
  // are its subitems.
  const int columns = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  std::vector<std::vector<std::string>> texts;
  for (int row = 0; row < rows; ++row) {
    std::vector<std::string> cells;
    for (int column = 0; column < columns; ++column) {
      wchar_t buffer[1024] = {};
      LVITEMW item{};
      item.iSubItem = column;
      // The list copies each cell into this buffer, at most 1023 characters and the terminator.
      item.pszText = buffer;
      item.cchTextMax = 1024;
      ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
      cells.push_back(FromWide(buffer));
    }
    texts.push_back(std::move(cells));
  }
  return texts;
}

std::vector<bool> ListChecks(HWND list) {
  const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  std::vector<bool> checks;
  for (int row = 0; row < rows; ++row) {
    const auto state =
        ::SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
    // The state image index sits in bits 12 to 15: 1 is an empty check box, 2 a ticked one. 0x2000
    // >> 12 is 2 and gives true; 0x1000 gives 1, and a row without a box 0, both false.
    checks.push_back(((state & LVIS_STATEIMAGEMASK) >> 12) == 2);
  }
  return checks;
}

void TickRowByKey(HWND list, int row) {
  // State 0 under both mask bits clears selection and focus; index -1 applies it to every row. The
  // space bar then meets only the row selected below.
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  LVITEMW item{};
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  ::SetFocus(list);
  ::SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0x00390001);
  ::SendMessageW(list, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
  Pump();
}

void TickRowByClick(HWND list, int row) {
  RECT bounds{};
  // The list reads the wanted part of the row from left, then overwrites the whole rectangle with
  // the answer.
  bounds.left = LVIR_BOUNDS;
  ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&bounds));
  // Aims at the middle of the check box at the row's left edge: with left 0 and small icons 16
  // wide, x is 0 + 8 + 2 = 10. Nothing here scrolls, so the row must already be in view.
  const int x = bounds.left + ::GetSystemMetrics(SM_CXSMICON) / 2 + 2;
  const int y = (bounds.top + bounds.bottom) / 2;
  ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  ::PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  Pump();
}

void TypeText(HWND edit, const std::string& text) {
  ::SetFocus(edit);
  ::SetWindowTextW(edit, ToWide(text).c_str());
  Pump();
}

void PumpDialogKeys() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A message posted to the thread has no window and skips the dialog keys.
    const HWND root = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    // A key that was translated has had its effect; dispatching it too would handle it twice.
    if (root && TranslateFormKeys(root, message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

namespace {

INPUT KeyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// The input reaches the queue through the window system: handled until nothing more comes.
void HandleInput() {
  const auto end = TClock::now() + std::chrono::milliseconds(5000);
  // Each handled batch restarts the 60 ms of quiet that end the loop; the 5 seconds bound it when
  // messages never stop.
  auto quietSince = TClock::now();
  while (TClock::now() < end) {
    // The high word tells what is in the queue now, the low word only what was added since the
    // last look.
    if (HIWORD(::GetQueueStatus(QS_ALLINPUT)) != 0) {
      PumpDialogKeys();
      quietSince = TClock::now();
    } else if (TClock::now() - quietSince > std::chrono::milliseconds(60)) {
      return;
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

}  // namespace

void BringToFront(HWND window) {
  ::SetForegroundWindow(window);
  HandleInput();
}

void PressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (const WORD key : keys) inputs.push_back(KeyInput(key, false));
  // {VK_CONTROL, VK_TAB} becomes four inputs: Ctrl down, Tab down, Tab up, Ctrl up. One SendInput
  // call keeps other input from slipping in between.
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
    inputs.push_back(KeyInput(*key, true));
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  HandleInput();
}

void TypeOnKeyboard(const std::string& text) {
  for (const wchar_t unit : ToWide(text)) {
    INPUT input[2] = {};
    for (int i = 0; i < 2; ++i) {
      input[i].type = INPUT_KEYBOARD;
      // With KEYEVENTF_UNICODE the scan code field carries a UTF-16 unit and no virtual key is
      // set, so the text does not depend on the keyboard layout.
      input[i].ki.wScan = unit;
      input[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
    }
    ::SendInput(2, input, sizeof(INPUT));
    HandleInput();
  }
}

GUITHREADINFO GuiThreadInfo(DWORD thread) {
  GUITHREADINFO info{};
  // The call fails unless the size is filled in first.
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(thread, &info);
  return info;
}

HWND Focus() { return GuiThreadInfo(::GetCurrentThreadId()).hwndFocus; }

void PressKey(HWND target, UINT key, bool shift) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  // Posted key messages do not change the thread's key state, so Shift is entered by hand; 0x80 is
  // the "down" bit.
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(keys);
  // Goes into bits 16 to 23 of lParam, above a repeat count of 1. For Tab, scan code 0x0F, key
  // down carries 0x000F0001 and key up 0xC00F0001.
  const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  ::PostMessageW(target, WM_KEYDOWN, key, static_cast<LPARAM>(1u | (scan << 16)));
  ::PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(1u | (scan << 16) | 0xC0000000u));
  PumpDialogKeys();
  // Only after the pumping, since handlers read the state while the key is processed; left set, it
  // would turn later keys into Shift combinations.
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
}

void TypeKeys(HWND target, const std::string& text,
              const std::function<void(const std::string& typed)>& afterEach) {
  const std::wstring wide = ToWide(text);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    ::PostMessageW(target, WM_CHAR, wide[i], 1);
    PumpDialogKeys();
    if (afterEach) afterEach(FromWide(std::wstring_view(wide).substr(0, i + 1)));
  }
}

// BM_CLICK is sent, so a click that opens a modal dialog returns only once that dialog is closed.
void Click(HWND button) {
  ::SendMessageW(button, BM_CLICK, 0, 0);
  Pump();
}

std::unique_ptr<TDialogAnswer> TDialogAnswer::Press(std::string caption, std::string button,
                                                    std::function<void()> before) {
  auto answer = std::make_unique<TDialogAnswer>();
  // The thread keeps a plain pointer to the object, whose address stays the same when the
  // unique_ptr moves. The empty file name makes Run press a button.
  answer->FThread = std::thread(&TDialogAnswer::Run, answer.get(), std::move(caption),
                                std::move(button), std::string(), std::move(before));
  return answer;
}

std::unique_ptr<TDialogAnswer> TDialogAnswer::SaveAs(std::string fileName) {
  auto answer = std::make_unique<TDialogAnswer>();
  answer->FThread = std::thread(&TDialogAnswer::Run, answer.get(), std::string(), std::string(),
                                std::move(fileName), std::function<void()>());
  return answer;
}

TDialogAnswer::~TDialogAnswer() {
  // Ends only the search loop; a thread that has already found its dialog finishes answering it.
  FStop = true;
  // The thread may still be posting to the test's windows; they keep being served meanwhile.
  PumpUntil([&] { return FExited.load(); }, 60000);
  if (FThread.joinable()) FThread.join();
}

bool TDialogAnswer::Answered(int timeoutMs) {
  // True means the answer was posted; the dialog may still be closing.
  return PumpUntil([&] { return FDone.load(); }, timeoutMs);
}

// FTexts is written before FDone is set, so reading FDone first makes it readable without a lock.
std::string TDialogAnswer::Texts() const { return FDone ? FTexts : std::string(); }

void TDialogAnswer::Run(std::string caption, std::string button, std::string fileName,
                        std::function<void()> before) {
  // Sets FExited on every way out of Run, also when no dialog came, so the destructor stops
  // pumping.
  struct TExit {
    std::atomic<bool>& Exited;
    ~TExit() { Exited = true; }
  } exit{FExited};
  const auto end = TClock::now() + std::chrono::seconds(30);
  TSearch search{::GetCurrentProcessId(), caption, button};
  while (!FStop && TClock::now() < end) {
    search.Found = nullptr;
    ::EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
    if (search.Found) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const HWND dialog = search.Found;
  // FDone stays false, so Answered reports failure.
  if (!dialog) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let it finish building
  std::string texts = StoredText(dialog);
  for (HWND child : Children(dialog)) {
    const std::string text = StoredText(child);
    if (!text.empty()) texts += "\n" + text;
  }
  FTexts = texts;
  // FTexts is stored but FDone is not yet set, so Texts() is still empty while before runs.
  if (before) before();
  if (!fileName.empty()) {
    // The file name box of the save dialog: an edit inside the combo box cmb13, or edt1.
    HWND name = ::GetDlgItem(dialog, 0x480);
    // The name is sent, not posted: the dialog has it before OK arrives, and the temporary string
    // outlives the call. OK is posted, so this thread does not wait for what confirming sets off.
    if (HWND combo = ::GetDlgItem(dialog, 0x47C)) {
      for (HWND child : Children(combo))
        if (ClassOf(child) == "Edit") name = child;
    }
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ToWide(fileName).c_str()));
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
  } else {
    for (HWND child : Children(dialog)) {
      if (ClassOf(child) == "Button" &&
          WithoutAccessKey(StoredText(child)) == WithoutAccessKey(button)) {
        ::PostMessageW(child, BM_CLICK, 0, 0);
        break;
      }
    }
  }
  FDone = true;
}

}  // namespace windowtest
