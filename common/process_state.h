// The process settings that the main flow (startup/main_flow.cpp) prepares
// once and every later part reads, with the capacities of the buffers they
// live in and the fixed texts kept outside the message table.
//
// All of it is single-instance state owned by the main flow unless a line
// says otherwise.
//
// Yes and no: results, parameters and locals of the program are bool. The
// single-instance flags (NewShell, OverwriteDefault and AutoMode here,
// the run's and the input's flags in archive_state.h and stream_state.h)
// are 32-bit words that hold 0 or 1, so that the state keeps one word per
// setting, as the header's flags are copied into it. Texts are zero-terminated UTF-8
// (platform.h): what the system gives in UTF-16, and the trailer's texts,
// are converted as they come in.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// The longest path the system's calls take, in UTF-16 units without the
// zero (MAX_PATH less its zero).
constexpr uint32_t PATH_MAX_UNITS = 260;
// Capacities of the text buffers, in UTF-8 bytes with the terminating
// zero: a path of PATH_MAX_UNITS units, or a text of the trailer converted
// from the ANSI code page, takes at most UTF8_PER_UNIT bytes for each unit
// or stored byte.
constexpr uint32_t FOLDER_CAPACITY = PATH_MAX_UNITS * UTF8_PER_UNIT + 1;   // folders and paths from the system
constexpr uint32_t FOLDER_MAX_LENGTH = FOLDER_CAPACITY - 1;
// The longest text of each kind the trailer may store, in stored bytes
// without the zero.
constexpr uint32_t FOLDER_STORED_MAX = PATH_MAX_UNITS;
constexpr uint32_t STARTUP_MESSAGE_STORED_MAX = 513;
constexpr uint32_t CUSTOM_TITLE_STORED_MAX = 64;
constexpr uint32_t INFO_TEXT_STORED_MAX = 511;
constexpr uint32_t CUSTOM_TITLE_SIZE = CUSTOM_TITLE_STORED_MAX * UTF8_PER_UNIT + 1;
constexpr uint32_t INFO_TEXT_SIZE = INFO_TEXT_STORED_MAX * UTF8_PER_UNIT + 1;
constexpr uint32_t STARTUP_MESSAGE_SIZE = STARTUP_MESSAGE_STORED_MAX * UTF8_PER_UNIT + 1;
// A formatted message holds at most one path (a member's output path) and
// a few hundred characters of text around it.
constexpr uint32_t MESSAGE_BUFFER_SIZE = 2048;

extern InstanceHandle ProgramInstance;   // the module instance
extern CursorHandle WaitCursor;          // the system's hourglass
extern CursorHandle ArrowCursor;         // the system's arrow
extern ModuleHandle ShellModule;         // "Shell32.dll" as loaded at start-up, or null

// The shell's folder browser, looked up in ShellModule; each may be null.
extern void* ShellBrowseForFolder;       // SHBrowseForFolderW
extern void* ShellGetPathFromIdList;     // SHGetPathFromIDListW

extern char* CustomTitle;                // CUSTOM_TITLE_SIZE bytes: the trailer's title (envelope fills it)
extern char* InfoText;                   // INFO_TEXT_SIZE bytes: shown for "-info" (envelope fills it)
extern char* MessageBuffer;              // MESSAGE_BUFFER_SIZE bytes: texts with arguments are formatted here
extern char ArchivePath[FOLDER_CAPACITY];  // the program's own file, long last component
extern char UnzipFolder[FOLDER_CAPACITY];  // the target folder (trailer, command line, dialog)
extern char* StartupMessage;             // STARTUP_MESSAGE_SIZE block or null (envelope fills it)

extern uint32_t NewShell;                // 1 when the system's major version is 4 or more
extern uint32_t OverwriteDefault;        // replace existing files without asking
extern uint32_t AutoMode;                // unattended mode

// The main dialog's window; null until the dialog starts. Owned by the
// dialog (ui/); every message box takes it as owner.
extern WindowHandle MainWindow;

// The fixed texts kept outside the message table.
extern const char DefaultTitle[];        // "Fardel Self-Extractor"
extern const char HeaderCorruptText[];
extern const char NotEnoughMemoryText[];
extern const char NoMemoryForResourcesText[];
