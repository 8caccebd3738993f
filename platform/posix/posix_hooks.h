// Settings of the host platform layer that front ends and tests install.
//
// On the host, message boxes are answered by a handler (terminal prompts in
// the tool, a scripted queue in tests); drive letters map to folders, and a
// drive's volume label is the first line of the file ".windows-label" in
// its folder, as the Wine test rig lays out disks (a label file that is not
// a regular file is not read: the disk is unreadable).
#pragma once

#include <stdint.h>

#include <vector>

#include "platform/platform.h"

typedef int (*MessageBoxHandler)(WindowHandle owner, const char* text, const char* caption,
                                 uint32_t type);
// Without a handler every box answers 0 (the system's "could not show").
void PosixSetMessageBoxHandler(MessageBoxHandler handler);

// Observes the dialog-control calls of the unpacking run (meter position,
// status line); without one they do nothing.
typedef void (*ItemMessageHandler)(int item, uint32_t message, uint32_t wParam,
                                   const char* text);
void PosixSetItemMessageHandler(ItemMessageHandler handler);

// Stands for the thread's message queue: each call of the cancellation
// check's peek asks it for the next message (non-zero when it filled one
// in). Without one the queue is always empty.
typedef int (*MessageSource)(PendingMessage* pending);
void PosixSetMessageSource(MessageSource source);
// Stands for the system's tick count: each reading of it asks the source.
// Without one the host's monotonic clock is read, in milliseconds.
typedef uint32_t (*TickSource)();
void PosixSetTickSource(TickSource source);

// Local blocks (LocalAlloc) handed out since the process started.
uint64_t PosixLocalAllocations();

// Maps drive letter X: to a host folder; null removes the mapping. Unmapped
// drives do not exist.
void PosixMapDrive(char letter, const char* folder);
// Stands for the short (8.3) names Windows gives files, which the host's
// file systems do not have: while a file (not a folder) named longName
// exists in hostFolder (a host path, without a final "/"), FindFirstFile
// of hostFolder/alias, the alias in any case, finds that file and reports
// it as the system does, under longName. Only that probe follows the
// alias; opening or creating a file by it does not. At most
// POSIX_SHORT_NAME_SLOTS aliases are kept (false for one more);
// PosixForgetShortNames drops them all.
constexpr int POSIX_SHORT_NAME_SLOTS = 8;
bool PosixSetShortName(const char* hostFolder, const char* alias, const char* longName);
void PosixForgetShortNames();
// The folder GetWindowsDirectoryA reports; empty means none.
void PosixSetWindowsFolder(const char* folder);
// The module file name the process reports (the file being unpacked).
void PosixSetModuleFileName(const char* path);
// With discarding on, files are "created" as sinks: writes succeed and
// nothing reaches the disk (the tool's test mode).
void PosixSetDiscardOutput(bool discard);
// Confines what the run creates to the target folder that the core path
// targetFolder names (confined_output.cpp): below it, files and folders
// are created and probed through a walk that follows no symbolic link, so
// a link on the way to an output path, or at the path itself, dangling or
// not, is never written through, and the probe sees the link itself (a
// file, not a folder). The target folder and the folders above it are
// taken as they are (the target may be a link), and nothing is created
// elsewhere. Null lifts the confinement. Creations refused for it fail as
// the system's refusals do; PosixRefusedOutput then says why.
void PosixConfineOutput(const char* targetFolder);
enum PosixOutputRefusal {
  POSIX_REFUSED_NOTHING,
  POSIX_REFUSED_LINK,      // a symbolic link stood on the way, or at the path itself
  POSIX_REFUSED_OUTSIDE,   // the path lies neither below the target nor on the way to it
};
// The last creation the confinement refused since it was set, with the host
// path of the link, or of the path outside the target, in *hostPath.
PosixOutputRefusal PosixRefusedOutput(const char** hostPath);
// The core reads and writes files in 2048-byte blocks, as the stub does;
// the host gathers them into blocks of these sizes, so that a member costs
// one system call per block rather than one per 2048 bytes: one read-ahead
// block for each file open for reading, one write-behind block for the
// file being written. 64 KB is also the size from which the system writes
// a new file's pages in large pieces: a large member is written in about
// two thirds of the time that 16 KB writes take (bench.sh). The cost is
// about 150 KB more peak memory of the tool, which is measured against
// unzip's (bench.sh) and, with the C library's own pages, is the scarcer
// of the two: 32 KB blocks would give back half of it.
constexpr uint32_t POSIX_READ_AHEAD_SIZE = 64 * 1024;
constexpr uint32_t POSIX_WRITE_BEHIND_SIZE = 64 * 1024;
// The read, write and seek calls the file layer has made of the system
// since the process started, with the stat calls that probe paths and
// the folders it asked the system to create.
struct PosixFileCallCounts {
  uint32_t reads;
  uint32_t writes;
  uint32_t seeks;
  uint32_t probes;
  uint32_t folderCreations;
  uint32_t removals;   // files removed to be made anew
};
PosixFileCallCounts PosixFileSystemCalls();
// Converts a path of the core (Win32 semantics) to the host's form;
// returns false when it names an unmapped drive.
bool PosixHostPath(const char* path, char* hostPath, uint32_t capacity);
// The Windows code pages the host judges names and texts by
// (code_pages.cpp): a system whose ANSI code page is ansiCodePage, with
// the OEM code page Windows pairs with it (1252 with 437, 1250 with 852,
// 932 with 932, ...; 65001, the UTF-8 setting, with 65001). The default is
// 1252 with 437. False, and nothing changed, for a code page the host
// cannot stand in for.
constexpr uint32_t POSIX_UTF8_CODE_PAGE = 65001;
bool PosixSetCodePage(uint32_t ansiCodePage);
uint32_t PosixAnsiCodePage();
uint32_t PosixOemCodePage();
// The ANSI code pages PosixSetCodePage takes, in ascending order.
std::vector<uint32_t> PosixSupportedCodePages();
