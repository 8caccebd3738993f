// State shared by the files of the host platform layer (installed through
// posix_hooks.h by front ends and tests).
#pragma once

#include <limits.h>
#include <sys/stat.h>

#include "platform/posix/posix_hooks.h"

constexpr uint32_t HOST_PATH_SIZE = PATH_MAX;

extern MessageBoxHandler InstalledMessageBoxHandler;   // messages.cpp
extern ItemMessageHandler InstalledItemMessageHandler; // messages.cpp
extern bool DiscardOutput;                             // files.cpp: test mode
bool IsOutputSink(FileHandle file);                    // files.cpp: the test mode's one output
const char* PosixDriveFolder(char letter);             // host_paths.cpp: null when unmapped

// files.cpp: the system calls of the file layer, counted. Reads and
// writes give the bytes moved and set failed when the system reported a
// failure; the seek takes lseek's origins and gives the new position, or -1.
uint32_t ReadOnceFromSystem(FileHandle file, uint8_t* buffer, uint32_t count, bool* failed);
uint32_t ReadFromSystem(FileHandle file, uint8_t* buffer, uint32_t count, bool* failed);   // to count or the end
uint32_t WriteToSystem(FileHandle file, const uint8_t* data, uint32_t count, bool* failed);
int64_t SeekInSystem(FileHandle file, int64_t offset, int whence);
// The folder layer's calls: stat (true when it succeeded) and mkdir.
bool StatInSystem(const char* hostPath, struct stat* status);
bool MakeFolderInSystem(const char* hostPath, mode_t mode);
// The same below an open folder, following no link at name: the status
// of what name is (lstat's), a new folder, and a descriptor of the folder
// name (O_PATH; -1 when it is none, a link to one among them). The opening
// counts as a probe; follow lets a link at name lead on (for the target).
bool StatEntryInSystem(int folder, const char* name, struct stat* status);
bool MakeFolderAtInSystem(int folder, const char* name, mode_t mode);
int OpenFolderInSystem(int folder, const char* name, bool follow);
// A member's file at name below the open folder (AT_FDCWD: name is a host
// path), made anew or replacing the regular file there (files.cpp tells
// how); a descriptor, or -1 with errno set. follow lets a link at name
// lead on: then the file it leads to is emptied and written. seen: what a
// probe found at name just before, or null. The access check counts as a
// probe; the removal as a removal.
int CreateFileInSystem(int folder, const char* name, bool follow, const struct stat* seen = nullptr);
bool WritableInSystem(int folder, const char* name);
bool RemoveEntryInSystem(int folder, const char* name);
// confined_output.cpp: where a host path lies against the target folder
// that PosixConfineOutput set. Free: there is none, or the path is the
// target or a folder on the way to it, and goes the ordinary way. Below:
// the probe and the creations go through the confined walk. Outside:
// nothing may be created there.
enum class ConfinedPlace { Free, Below, Outside };
ConfinedPlace PlaceOfOutput(const char* hostPath);
// For a Below path: its probe (lstat's answer through a walk that follows
// no link; false when nothing is there or the walk cannot reach it), the
// creation of a file (a descriptor, or -1) and of a folder.
bool ProbeBelowTarget(const char* hostPath, struct stat* status);
int CreateFileBelowTarget(const char* hostPath);
bool CreateFolderBelowTarget(const char* hostPath, mode_t mode);
// Notes a creation refused as outside the target (PosixRefusedOutput).
void RefuseOutsideTarget(const char* hostPath);
// Ends the confined walk: the next path is walked from the target again
// (EndFolderWalk calls it).
void EndConfinedWalk();
// known_folder.cpp: the last folder seen to exist, which answers probes of
// the levels on the way to it within one walk down an output path.
// KnownFolderAnswers takes every probe of a path without wildcards first:
// true when the path is known to be a folder (at most one stat, of the
// known folder). The folder layer then reports a folder that a stat found
// or mkdir made (RememberFolder), a folder that could not be made
// (ForgetKnownFolder), and a probe that ends the walk (EndFolderWalk);
// so does anything that may wait on the world outside (message boxes,
// the run's observers).
bool KnownFolderAnswers(const char* hostPath);
void RememberFolder(const char* hostPath);
void ForgetKnownFolder();
void EndFolderWalk();
// code_pages.cpp: the C library's names of the chosen code pages;
// text_encoding.cpp drops its converters when the choice changes.
const char* AnsiConverterName();
const char* OemConverterName();
void ResetCodePageConverters();
// text_encoding.cpp: the UTF-16 units of a UTF-8 text, as the Win32 calls
// count its length (a malformed byte counts as one).
uint32_t PosixUtf16Units(const char* text);
// read_ahead.cpp: a file opened for reading gets its block; closing releases it.
void AttachReadAhead(FileHandle file);
void DetachReadAhead(FileHandle file);
// write_behind.cpp: a created file gathers its writes; closing hands on
// what it holds and frees the block for the next file.
void AttachWriteBehind(FileHandle file);
void DetachWriteBehind(FileHandle file);
