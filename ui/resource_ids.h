#pragma once
// The ids of the program's own resources, shared by the resource scripts (app/*.rc) and the
// code that loads them.

// The program's icon, in both executables; the lowest id, so that Explorer shows it.
#define IDI_MAPPENZUG 1

// The about box and its controls.
#define IDD_ABOUT 100
#define IDC_ABOUT_ICON 101
#define IDC_ABOUT_TITLE 102
#define IDC_ABOUT_TEXT 103
#define IDC_ABOUT_LICENCES_LABEL 104
#define IDC_ABOUT_LICENCES 105

// The report of a package check with more problems than a message holds.
#define IDD_REPORT 110
#define IDC_REPORT_ICON 111
#define IDC_REPORT_VERDICT 112
#define IDC_REPORT_LINES 113

// The licence notices of what is linked in (LIZENZEN.txt, UTF-8), shown by the about box.
#define IDR_LICENCES 200
// The guide (LIESMICH.txt, UTF-8), shown on F1 when no copy lies beside the program.
#define IDR_GUIDE 201

// The guide's box and its text.
#define IDD_GUIDE 120
#define IDC_GUIDE_TEXT 121
