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
// setting, as the header's flags are copied into it. Texts are zero-terminated byte strings in
// the system's ANSI code page.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// Capacities, with their terminating zero.
constexpr uint32_t FOLDER_CAPACITY = 261;          // folders and paths from the system
constexpr uint32_t FOLDER_MAX_LENGTH = FOLDER_CAPACITY - 1;
constexpr uint32_t CUSTOM_TITLE_SIZE = 65;
constexpr uint32_t INFO_TEXT_SIZE = 512;
constexpr uint32_t MESSAGE_BUFFER_SIZE = 500;
constexpr uint32_t STARTUP_MESSAGE_SIZE = 514;

extern InstanceHandle ProgramInstance;   // the module instance
extern CursorHandle WaitCursor;          // the system's hourglass
extern CursorHandle ArrowCursor;         // the system's arrow
extern ModuleHandle ShellModule;         // "Shell32.dll" as loaded at start-up, or null

// The shell's folder browser, looked up in ShellModule; each may be null.
extern void* ShellBrowseForFolder;       // SHBrowseForFolder
extern void* ShellGetMalloc;             // SHGetMalloc
extern void* ShellGetPathFromIdList;     // SHGetPathFromIDList

extern char* CustomTitle;                // 65 bytes: the trailer's title (envelope fills it)
extern char* InfoText;                   // 512 bytes: shown for "-info" (envelope fills it)
extern char* MessageBuffer;              // 500 bytes: texts with arguments are formatted here
extern char ArchivePath[FOLDER_CAPACITY];  // the program's own file, long last component
extern char UnzipFolder[FOLDER_CAPACITY];  // the target folder (trailer, command line, dialog)
extern char* StartupMessage;             // 514-byte block or null (envelope fills it)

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
extern const char UnsupportedFolderText[];
