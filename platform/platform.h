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

// Every text of the core is UTF-8: member names, paths, messages and the
// texts of the trailer. The Win32 layer hands each to the system's wide
// (UTF-16) calls and takes their answers back as UTF-8; the host's calls
// take UTF-8 as it is. One UTF-16 unit of the system's takes at most three
// bytes of UTF-8 (a character outside the Basic Multilingual Plane takes
// two units and four bytes), and so does one byte of an ANSI or OEM text.
constexpr uint32_t UTF8_PER_UNIT = 3;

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

// Before any library is loaded: libraries that the system loads by name
// for the program are looked for in the system folder only, never beside
// the program (a downloads folder) or in the current folder.
void PlatformLimitLibrarySearch();
// Registers the window classes of the common controls the manifest asks
// for (version 6), where the system needs that before a dialog uses them.
void PlatformPrepareControls();
// A library of the system folder by its file name ("Shell32.dll"), loaded
// by its full path there, never searched for; null when it cannot be. The
// shell's folder picker and COM are looked up at run time, never imported.
ModuleHandle PlatformLoadSystemLibrary(const char* fileName);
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

FileHandle PlatformOpenRead(const char* path);    // as _lopen: read, share-deny-write
FileHandle PlatformCreate(const char* path);      // as _lcreat: a normal file, emptied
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
// True while the files the run creates are sinks and its folders are not
// made at all: the host's test mode, which unpacks every member and writes
// nothing. What was there before the run cannot then stand in a member's
// way, so the core neither looks where a member goes nor makes folders.
// The stub always writes: false there, at no cost.
#if defined(_WIN32)
inline bool PlatformDiscardsOutput() { return false; }
#else
bool PlatformDiscardsOutput();
#endif
// Sets creation, last access and last write time from a DOS date and time
// taken as local time; results are not looked at.
void PlatformSetFileTime(FileHandle file, uint16_t dosDate, uint16_t dosTime);

// ---- Folders, drives, environment -------------------------------------------

// FindFirstFile + FindClose: 1 when something matches path; then the
// found entry's name (up to FOUND_NAME_CAPACITY bytes with its zero) and
// attributes are given.
constexpr uint32_t FOUND_NAME_CAPACITY = 260 * UTF8_PER_UNIT + 1;
int PlatformFindFirst(const char* path, char* foundName, uint32_t* attributes);
int PlatformCreateFolder(const char* path);       // CreateDirectory: 1 on success
uint32_t PlatformCurrentFolder(char* buffer, uint32_t size);
uint32_t PlatformDriveType(const char* root);     // GetDriveType of "X:\"
uint32_t PlatformEnvironment(const char* name, char* buffer, uint32_t size);
uint32_t PlatformWindowsFolder(char* buffer, uint32_t size);
// Volume label of a drive ("X:"), at most size bytes with its zero;
// 0 when the drive has no readable disk.
int PlatformVolumeLabel(const char* drive, char* label, uint32_t size);

// ---- Text ------------------------------------------------------------------

// A member name stored in the OEM code page (general purpose bit 11
// clear) as the name of the file the system would create for it, in
// UTF-8: the name decoded in the OEM code page when the ANSI code page
// holds each of its characters exactly (no best-fit look-alike), else its
// bytes decoded in the ANSI code page, as the ANSI file calls would take
// them. Where the system code page is UTF-8, the bytes are decoded as IBM
// code page 437, the ZIP format's own. Cut at capacity, never inside a
// character.
void PlatformOemNameToText(const char* name, char* text, uint32_t capacity);
// 1 when the text is well-formed UTF-8 (RFC 3629: no overlong form, no
// surrogate, nothing past U+10FFFF), as platform/utf8.h judges it.
int PlatformIsUtf8(const char* text);
// A text in the system's ANSI code page (a trailer text the builder did
// not mark as UTF-8) in UTF-8, cut at capacity as above.
void PlatformAnsiToText(const char* ansi, char* text, uint32_t capacity);
// The text as the file system compares names: each character upper-cased
// by its simple mapping, nothing normalised or expanded (no "SS" for
// "\xC3\x9F"). Cut at capacity as above; upper may be text itself.
void PlatformUpperCase(const char* text, char* upper, uint32_t capacity);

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
// Milliseconds since the system started (GetTickCount): it wraps after
// 49.7 days, so only differences of two readings mean anything, and on most
// systems it moves in steps of 10 to 16 ms.
uint32_t PlatformTickCount();
WindowHandle PlatformParentWindow(WindowHandle window);

// Controls of the main dialog, as the unpacking run drives them
// (SendDlgItemMessageA, InvalidateRect without erasing, UpdateWindow,
// SetDlgItemTextA). With no dialog (a null window) they do nothing.
uint32_t PlatformSendItemMessage(WindowHandle dialog, int item, uint32_t message,
                                 uint32_t wParam, uint32_t lParam);
void PlatformInvalidateItem(WindowHandle dialog, int item);
void PlatformUpdateWindow(WindowHandle window);
void PlatformSetItemText(WindowHandle dialog, int item, const char* text);
