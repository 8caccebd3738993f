// Shared state and services of the user interface (Win32 only): the main
// dialog, the meter control, the password prompt and the archiver launch.
// The dialog state that the unpacking run reads (MainWindow, UnzipRunning,
// MeterVisible, FileCount) lives with the start-up and archive state.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "platform/platform.h"

constexpr UINT_PTR METER_TIMER_ID = 69;
constexpr UINT METER_TIMER_DELAY = 500;           // ms before a small run shows the meter
// Archives whose end record lies this far into the file show the meter at
// once: they are large enough for the run to take a while.
constexpr int32_t METER_AT_ONCE_OFFSET = 0x80000;
constexpr uint32_t INTRODUCTION_NAME_MAX = 24;    // longer names read "this self-extractor file"
constexpr uint32_t METER_CAPTION_SIZE = 100 * UTF8_PER_UNIT;   // the meter shows about 100 characters
constexpr uint32_t PASSWORD_FIELD_SIZE = 256;     // the edit box gives at most 254 characters
constexpr uint32_t PASSWORD_FIELD_LIMIT = 255;

extern UINT_PTR ProgressTimer;   // the meter timer while it runs, else 0; owned by the main dialog

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MeterWndProc(HWND meter, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PasswordDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs a modal dialog from a copy of its template (size bytes at source);
// the dialog's result, or 0 when there is no memory for the copy.
INT_PTR RunTemplateDialog(const void* source, uint32_t size, HWND owner, DLGPROC procedure);
void CentreOnScreen(HWND window);
// SetDlgItemTextW of a UTF-8 text, GetDlgItem and SendDlgItemMessageA,
// kept out of line (ui/item_calls.cpp).
BOOL WINAPI SetItemText(HWND dialog, int item, const char* text);
// GetDlgItemTextW into a UTF-8 text of capacity bytes.
void GetItemText(HWND dialog, int item, char* text, uint32_t capacity);
HWND WINAPI GetItem(HWND dialog, int item);
LRESULT WINAPI SendItemMessage(HWND dialog, int item, UINT message, WPARAM wParam, LPARAM lParam);
// Invalidates the whole window without erasing and paints it at once.
void Repaint(HWND window);
// Shows or hides (ShowWindow's how) one control of dialog, if it exists.
void ShowItem(HWND dialog, int item, int how);
// Empties the main dialog's status line: at the start, and before and after a run.
void ClearStatusLine(HWND dialog);
void ShowHelp();
void ShowAbout();
void BrowseForFolder(HWND dialog);
void RunUnzip(HWND dialog);
void OnMeterTimer(HWND dialog);
uint8_t AskPassword(HWND owner);
bool RunArchiver();
HFONT SelectMeterFont(HDC dc, HFONT font, bool create);
