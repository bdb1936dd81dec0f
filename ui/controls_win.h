#pragma once
// What the window reads of its controls and sets: a control's text in UTF-8, a check box's tick;
// the keyboard state and the focus moved as dialogs move it.
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "system/handle_win.h"

std::string WindowText(HWND window);
void SetWindowTextUtf8(HWND window, std::string_view text);
bool IsTicked(HWND checkBox);
// A drop-down box with an edit (CBS_DROPDOWN) reports a choice from its list (CBN_SELCHANGE)
// while its edit still shows the text from before; this puts the chosen entry there, so that
// whoever reads the box reads the choice. Nothing for other boxes or when nothing is chosen.
void ShowDropDownChoice(HWND box);

// A report list view's next column, caption and width in pixels.
void AddListColumn(HWND list, std::string_view caption, int width);
// A virtual list view whose rows changed: it shows their new number and asks for every text
// anew, painted once.
void ReloadVirtualList(HWND list, std::size_t rows);

// Whether the key is held, as the keyboard state of the message being handled says.
bool IsKeyDown(int key);

// Moves the keyboard focus to control as the dialog manager does (WM_NEXTDLGCTL to its
// top-level window), so that the window marks the button Enter presses anew.
void FocusThroughDialogManager(HWND control);
// Moves the focus from the focused control to the next one in the tab order (the previous one
// when backwards), as Tab and Shift+Tab do.
void FocusNextThroughDialogManager(HWND control, bool backwards);

// Registers a window class of this program with the dialog background and the arrow cursor; a
// class registered before stays as it is. icon is the large one (Alt+Tab), smallIcon the one in
// the caption and on the taskbar.
void RegisterWindowClass(const wchar_t* name, WNDPROC proc, HICON icon = nullptr,
                         HICON smallIcon = nullptr);

// The program's icon at size pixels (the size Windows asks of its class icons), or the system's
// application icon when the executable carries none. Shared with the system: never destroyed.
HICON ProgramIcon(int size);

// The window's typeface (Segoe UI) at points for dpi.
TGdiHandle MakeWindowFont(int points, int dpi);
