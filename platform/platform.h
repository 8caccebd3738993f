// The operating-system boundary of the self-extractor.
//
// Everything in startup/, archive/ and inflate/ is portable: it reaches the
// system only through the calls declared here. platform/win32/ implements
// them with the Win32 calls the stub is built on (the handle-based _l* file
// calls, GlobalAlloc/LocalAlloc, MessageBoxA, ...); platform/posix/
// implements them for the host build, where paths keep Win32 semantics
// ("\" and "/" separators, drive letters) and are mapped at this boundary.
//
// The calls mirror the Win32 ones one to one, with the same results, so that
// the core reads like the program it is and the Win32 side stays a thin
// forwarding layer (nothing here may grow the stub).
#pragma once

#include <stdint.h>

typedef int32_t FileHandle;        // an HFILE: -1 (FILE_ERROR) on failure
typedef void* WindowHandle;        // an HWND; null for "no owner"
typedef void* InstanceHandle;      // an HINSTANCE
typedef void* CursorHandle;        // an HCURSOR
typedef void* ModuleHandle;        // an HMODULE

// File handles are 0 when closed; FILE_ERROR is what the open, read,
// write and seek calls give on failure.
constexpr FileHandle FILE_ERROR = -1;

// Seek origins, as _llseek takes them.
constexpr int SEEK_FROM_START = 0;
constexpr int SEEK_FROM_CURRENT = 1;

// Message box types and answers (the Win32 values).
constexpr uint32_t MB_OK_ONLY = 0x00;
constexpr uint32_t MB_OKCANCEL_BUTTONS = 0x01;
constexpr uint32_t MB_ABORTRETRYIGNORE_BUTTONS = 0x02;
constexpr uint32_t MB_YESNOCANCEL_BUTTONS = 0x03;
constexpr uint32_t MB_YESNO_BUTTONS = 0x04;
constexpr uint32_t MB_STOP_ICON = 0x10;
constexpr uint32_t MB_QUESTION_ICON = 0x20;
constexpr uint32_t MB_EXCLAMATION_ICON = 0x30;
constexpr uint32_t MB_SECOND_BUTTON_DEFAULT = 0x100;

constexpr int ANSWER_OK = 1;
constexpr int ANSWER_CANCEL = 2;
constexpr int ANSWER_ABORT = 3;
constexpr int ANSWER_RETRY = 4;
constexpr int ANSWER_IGNORE = 5;
constexpr int ANSWER_YES = 6;
constexpr int ANSWER_NO = 7;

// File attribute bit for folders, as FindFirstFileA reports it.
constexpr uint32_t ATTRIBUTE_DIRECTORY = 0x10;

// How many bytes one OEM byte of a member name can become in the system's
// text encoding: the ANSI code pages keep lengths, the host's UTF-8 takes up
// to three bytes for a character of the OEM code page.
#if defined(_WIN32)
constexpr uint32_t PLATFORM_NAME_EXPANSION = 1;
#else
constexpr uint32_t PLATFORM_NAME_EXPANSION = 3;
#endif

// Drive types below this value are "unknown" or "no root directory".
constexpr uint32_t FIRST_VALID_DRIVE_TYPE = 2;

// ---- Process ---------------------------------------------------------------

InstanceHandle PlatformModuleInstance();
void PlatformExitProcess(uint32_t code);
const char* PlatformCommandLine();
uint32_t PlatformVersion();                       // GetVersion
void PlatformSetQuietErrorMode();                 // SetErrorMode(0x8001)
uint32_t PlatformModuleFileName(InstanceHandle instance, char* path, uint32_t size);
CursorHandle PlatformWaitCursor();
CursorHandle PlatformArrowCursor();
void PlatformSetCursor(CursorHandle cursor);

// The shell's folder picker is looked up at run time, never imported.
ModuleHandle PlatformLoadShell();                 // "Shell32.dll", or null
void* PlatformFindEntry(ModuleHandle module, const char* name);
void PlatformUnloadModule(ModuleHandle module);

// ---- Memory ----------------------------------------------------------------

// Zero-filled fixed local block (LocalAlloc LPTR), or null.
void* PlatformLocalAlloc(uint32_t size);
void PlatformLocalFree(void* block);
// Zero-filled fixed global block, locked (GlobalAlloc GPTR + GlobalLock).
void* PlatformGlobalAllocFixed(uint32_t size);
// Zero-filled movable global block, locked (GMEM_MOVEABLE|GMEM_ZEROINIT).
void* PlatformGlobalAllocMovable(uint32_t size);
// Releases a locked global block of either kind by its pointer
// (GlobalHandle, GlobalUnlock, GlobalFree).
void PlatformGlobalFree(void* pointer);

// ---- Files -----------------------------------------------------------------

FileHandle PlatformOpenRead(const char* path);    // _lopen, share-deny-write
FileHandle PlatformCreate(const char* path);      // _lcreat, normal file
int32_t PlatformRead(FileHandle file, void* buffer, uint32_t count);
int32_t PlatformWrite(FileHandle file, const void* buffer, uint32_t count);
int32_t PlatformSeek(FileHandle file, int32_t offset, int origin);
void PlatformClose(FileHandle file);
// Hands every byte written to file so far on to the system: 1 when all of
// them got there, 0 when a write failed. The Win32 handle calls pass each
// write on as it is made, so nothing is held back there and the answer is
// always 1, at no cost in the stub; the host's files gather writes in large
// blocks, and the rest of a member's bytes reach the file here.
#if defined(_WIN32)
inline int PlatformFlushFile(FileHandle) { return 1; }
#else
int PlatformFlushFile(FileHandle file);
#endif
// Sets creation, last access and last write time from a DOS date and time
// taken as local time; results are not looked at.
void PlatformSetFileTime(FileHandle file, uint16_t dosDate, uint16_t dosTime);

// ---- Folders, drives, environment -------------------------------------------

// FindFirstFileA + FindClose: 1 when something matches path; then the
// found entry's name (up to 260 bytes and a zero) and attributes are given.
int PlatformFindFirst(const char* path, char* foundName, uint32_t* attributes);
int PlatformCreateFolder(const char* path);       // CreateDirectoryA: 1 on success
uint32_t PlatformCurrentFolder(char* buffer, uint32_t size);
uint32_t PlatformDriveType(const char* root);     // GetDriveTypeA of "X:\"
uint32_t PlatformEnvironment(const char* name, char* buffer, uint32_t size);
uint32_t PlatformWindowsFolder(char* buffer, uint32_t size);
// Volume label of a drive ("X:"), at most size bytes with its zero;
// 0 when the drive has no readable disk.
int PlatformVolumeLabel(const char* drive, char* label, uint32_t size);

// ---- Text ------------------------------------------------------------------

const char* PlatformCharNext(const char* text);   // CharNextA
// OEM code page to the system's text encoding and back. The Win32 forms
// keep the length; the host's (UTF-8) may grow a text up to three times, so
// the destination's capacity is given.
void PlatformOemToAnsi(const char* source, char* destination, uint32_t capacity);
void PlatformAnsiToOem(const char* source, char* destination, uint32_t capacity);
void PlatformOemToAnsiInPlace(char* buffer, uint32_t length);
// A UTF-8 text (at most UTF8_NAME_MAX bytes) to the system's text encoding,
// through UTF-16 and without best-fit look-alikes. 1 when every character
// came through; 0 when the source is not valid UTF-8 or the system's code
// page lacks one of its characters, and the destination then holds the
// text as far as it can be shown, "?" for what cannot.
constexpr uint32_t UTF8_NAME_MAX = 255;
int PlatformUtf8ToAnsi(const char* source, char* destination, uint32_t capacity);

// ---- Messages --------------------------------------------------------------

int PlatformMessageBox(WindowHandle owner, const char* text, const char* caption,
                       uint32_t type);

// One waiting window message. On Win32 it has the layout of the system's
// own record (MSG), which is filled and dispatched in place; the check reads
// the window, the message and lParam.
struct PendingMessage {
  WindowHandle window;
  uint32_t message;
  uint32_t wParam;
  uint32_t lParam;
  uint32_t time;
  int32_t x, y;        // the pointer's position
};
// Removes the next message from the thread's queue (PeekMessageA with
// PM_REMOVE); 0 when the queue is empty.
int PlatformPeekMessage(PendingMessage* pending);
void PlatformDispatchMessage(PendingMessage* pending);   // Translate + Dispatch
WindowHandle PlatformParentWindow(WindowHandle window);

// Controls of the main dialog, as the unpacking run drives them
// (SendDlgItemMessageA, InvalidateRect without erasing, UpdateWindow,
// SetDlgItemTextA). With no dialog (a null window) they do nothing.
uint32_t PlatformSendItemMessage(WindowHandle dialog, int item, uint32_t message,
                                 uint32_t wParam, uint32_t lParam);
void PlatformInvalidateItem(WindowHandle dialog, int item);
void PlatformUpdateWindow(WindowHandle window);
void PlatformSetItemText(WindowHandle dialog, int item, const char* text);
