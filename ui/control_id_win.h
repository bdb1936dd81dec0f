#pragma once
// The controls' ids, by which tests and UI automation find the controls. The window declares
// its own (uHaupt.h) and each tab its own (export_tab_win.h, import_tab_win.h,
// relink_tab_win.h), all from one numbering from 100 up, so that no two controls of the window
// share an id (a window test checks it); a new control takes the next free number, 154.
enum TControlId : int {};
