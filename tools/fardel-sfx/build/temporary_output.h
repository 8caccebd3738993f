// The build's one temporary: the file (or, for a spanned set, the folder)
// it writes into before anything appears under the output's name.
//
// A build never writes over its output in place. The single file is
// written into a file without a name (O_TMPFILE) in the output's own
// folder, flushed to disk and only then given the output's name (linkat,
// and a rename when an output is there already), so that it cannot
// outlive the process, whatever ends it. Where the file system makes no
// such files, the temporary is a named file ".fardel-sfx-" and six random
// characters instead, and every signal that ends the tool and can be
// caught removes it: the handlers use async-signal-safe calls only and
// then raise the signal again with its default action, so that the exit
// status shows it. SIGPIPE and SIGXFSZ are ignored: a broken pipe or a
// file over the size limit makes the write fail, and the build ends with
// EXIT_UNREADABLE as for a full disk. A set is written into a temporary
// folder and moved into place (set_publish.h).
//
// A refusal (Refuse) removes the temporary and nothing else, so an
// existing output stays byte for byte as it was, and the tool never
// deletes a file it did not create.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

#include "tools/fardel-sfx/shared/caught_signals.h"

// Temporaries, and the tool's marker files, start with this; the build
// never packs a file or folder whose name does.
constexpr char TEMPORARY_PREFIX[] = ".fardel-sfx-";

// True when name (one component) starts with TEMPORARY_PREFIX.
bool IsTemporaryName(const std::string& name);

// Where a single output goes, found as the kernel finds it for this user:
// a symbolic link is followed only when opening it would follow it (the
// protected-symlink rule included), to the entry it leads to.
struct OutputPlace {
  int folder;              // the folder the output's entry is in (O_PATH)
  std::string folderPath;  // as a path, for messages and flushing
  std::string name;        // the entry's name in it
  bool exists;             // the entry is there (never a link)
  struct stat info;        // its kind, owner, group and mode when it exists
};

// Resolves output; refuses (EXIT_UNREADABLE, naming output) a path the
// kernel would not follow, with its reason ("Permission denied").
OutputPlace ResolveOutputPlace(const std::string& output);

// The place of a temporary in the folder of temporary files, for a build
// to standard output.
OutputPlace TemporaryFilesPlace();

// Ignores SIGPIPE and SIGXFSZ and installs the handlers that remove a
// named temporary, and the removal as what a refusal undoes
// (SetRefusalCleanup, refuse.h), once. Signals ignored when the tool started (nohup)
// stay ignored.
void PrepareSignals();

// Creates the temporary file for place: mode and, when place holds a file
// already, that file's owner and group (as far as this process may give
// them). *readPath receives a path that reads the file back while it is
// being written. Refuses (EXIT_UNREADABLE, naming shownAs) when it cannot
// be made.
std::FILE* CreateTemporaryFile(const OutputPlace& place, mode_t mode, const std::string& shownAs,
                               std::string* readPath);

// The mode a new file gets under the umask.
mode_t NewFileMode();

// Creates the temporary folder in folder and registers it, with the disk
// folders and files made in it, for removal; gives its path.
std::string CreateTemporaryFolder(const std::string& folder, const std::string& shownAs);

// A scratch file beside the temporary, on the same file system, that has
// no name (or loses it at once), so that nothing is left of it in any
// case. Refuses with "cannot write shownAs".
std::FILE* CreateScratchFile(const std::string& shownAs);

// Gives the temporary file place's name, replacing what is there, and
// flushes the folder to disk; from then on nothing is removed on refusal.
// The file itself must be flushed to disk and closed first
// (SyncOutputFile, CloseOutputFile).
void MoveTemporaryFileInto(const OutputPlace& place, const std::string& shownAs);

// Drops the temporary file of a build to standard output once copied.
void DropTemporaryFile();

// Renames the temporary folder to target, which must not exist, with the
// mode a new folder gets, and flushes the folders involved to disk; from
// then on nothing is removed on refusal.
void MoveTemporaryFolderInto(const std::string& target);

// Removes the registered temporary with everything in it, if any: called
// by Refuse and by the signal handlers, and for a set moved into an
// existing folder once what is left in it is the earlier set's.
void RemoveTemporaryOutput();

// Gives the registered temporary up without removing it: it holds files
// that could not be put back.
void KeepTemporaryOutput();

// Flushes a folder's entries to disk; false when that fails (a file
// system that cannot flush folders counts as done).
bool FlushFolder(const std::string& folder);
