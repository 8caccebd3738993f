// The build's one temporary: the file (or, for a spanned set, the folder)
// it writes into before anything appears under the output's name.
//
// A build never writes over its output in place: the single file is
// written as a temporary file in the output's own folder, flushed to disk
// and renamed over the output once everything succeeded; a set is written
// into a temporary folder and moved into place (set_publish.h). A refusal
// (Refuse), a failed write or SIGINT, SIGTERM or SIGHUP removes the
// temporary and nothing else, so an existing output stays byte for byte
// as it was, and the tool never deletes a file it did not create. The
// signal handlers remove the temporary with async-signal-safe calls only
// and then raise the signal again with its default action, so that the
// exit status shows it.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

// The mode the output gets: an existing output's permission bits, or
// what a new file gets under the umask.
mode_t OutputFileMode(const std::string& output);

// Creates the temporary file in folder under a name no other process can
// guess (mkstemp), with mode, registers it for removal and gives it open
// for writing; *path receives its name. Refuses (EXIT_UNREADABLE, naming
// shownAs) when it cannot be made.
std::FILE* CreateTemporaryFile(const std::string& folder, mode_t mode, const std::string& shownAs, std::string* path);

// Creates the temporary folder in folder (mkdtemp) and registers it, with
// the disk folders and files made in it, for removal.
std::string CreateTemporaryFolder(const std::string& folder, const std::string& shownAs);

// A scratch file beside the temporary, on the same file system, that has
// no name from the start (it is unlinked as soon as it is made), so that
// nothing is left of it in any case. Refuses with "cannot write shownAs".
std::FILE* CreateScratchFile(const std::string& shownAs);

// Renames the temporary file over target and flushes target's folder to
// disk; from then on nothing is removed on refusal. The file itself must
// be flushed to disk and closed first (SyncOutputFile, CloseOutputFile).
void MoveTemporaryFileInto(const std::string& target, const std::string& shownAs);

// Renames the temporary folder to target, which must not exist, with the
// mode a new folder gets, and flushes the folders involved to disk; from
// then on nothing is removed on refusal.
void MoveTemporaryFolderInto(const std::string& target);

// Holds SIGINT, SIGTERM and SIGHUP back until ReleaseSignals, while a set
// is moved into place file by file.
void HoldSignals();
void ReleaseSignals();

// Removes the registered temporary with everything in it, if any: called
// by Refuse and by the signal handlers, and for a set moved into an
// existing folder once its emptied disk folders are all that is left.
void RemoveTemporaryOutput();

// Flushes a folder's entries to disk; false when that fails (a file
// system that cannot flush folders counts as done).
bool FlushFolder(const std::string& folder);
