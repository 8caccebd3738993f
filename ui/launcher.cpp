// The "Run Fardel" button: starts the installed archiver on the archive
// through the open command registered for it.
//
// The registered value is outside input, so the command is built in the
// safe form: a value that begins with a double quote names its program by
// the whole quoted path (C:\Program Files\... works, and no C:\Program.exe
// can be started instead); an unquoted value ends its program at the first
// blank; and the program is put in double quotes in the command line, so
// the system cannot split it differently. The program must be named by a
// full path (a drive and a separator, or a network share): a bare name
// would be searched for, first in the self-extractor's own folder (a
// downloads folder, where anybody's fardel.exe may lie), so a value whose
// program is not a full path counts as no archiver at all (a full path is
// never searched for). A start the system refuses is reported like a
// missing archiver. Value and command
// are taken and handed on in UTF-16, so that a program or an archive in a
// folder the code page cannot name is started all the same.
#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/recovery.h"
#include "common/process_state.h"
#include "common/sfx_header.h"
#include "common/text.h"
#include "platform/win32/wide_text.h"
#include "ui/ui_state.h"

static const char ARCHIVER_COMMAND_KEY[] = "fardel\\shell\\open\\command";
constexpr uint32_t REGISTRY_VALUE_UNITS = 261;   // the longest value read, with its zero
constexpr uint32_t REGISTRY_VALUE_SIZE = REGISTRY_VALUE_UNITS * UTF8_PER_UNIT + 1;
// Quoted program, a blank and the quoted archive path.
constexpr uint32_t COMMAND_LINE_SIZE = 2 * (REGISTRY_VALUE_SIZE + 2) + 1;
// A volume's extension and the closing quote of the command after it: the
// archive's own extension is replaced with one copy of both. (The command
// always ends with that quote: COMMAND_LINE_SIZE holds the longest one.)
static const char VOLUME_EXTENSION_AND_QUOTE[] = "zip\"";
constexpr uint32_t EXTENSION_AND_QUOTE_LENGTH = sizeof(VOLUME_EXTENSION_AND_QUOTE) - 1;

// Cuts the program part out of a registered command, in place; returns it.
// A quoted part is everything up to the closing quote; one without its
// closing quote is no program (empty).
static char* ProgramPart(char* value) {
  char* start = value;
  char end = ' ';
  if (*start == '"') {
    ++start;
    end = '"';
  }
  char* p = start;
  while (*p != 0 && *p != end) ++p;
  if (*p != end && end == '"') start = p;
  *p = 0;
  return start;
}

// A drive letter, a colon and a separator, or two backslashes before a server:
// a path the system takes as it is.
static bool IsFullPath(const char* path) {
  if (IsSeparator(path[0])) return path[0] == '\\' && path[1] == '\\';
  return path[0] != 0 && path[1] == ':' && IsSeparator(path[2]);
}

// Starts the command, whose first part is the program's full path in
// quotes (which the system does not search for); false when the system
// could not start it.
static bool StartCommand(const char* command) {
  static STARTUPINFOW startup;   // all zero but its size
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started;
  if (!CreateProcessW(nullptr, ToWideFirst(command), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    return false;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

static bool ShowArchiverMissing() {
  ShowMessageBox(GetMessageText(MSG_ARCHIVER_MISSING), MB_OK_ONLY);
  return false;
}

bool RunArchiver() {
  if (GetKeyState(VK_SHIFT) < 0) return ShowArchiverMissing();
  LONG size = REGISTRY_VALUE_UNITS * sizeof(WCHAR);
  if (RegQueryValueW(HKEY_CLASSES_ROOT, ToWideFirst(ARCHIVER_COMMAND_KEY), WideSecond, &size) != ERROR_SUCCESS) {
    return ShowArchiverMissing();
  }
  // size is what was copied, in bytes, at most REGISTRY_VALUE_UNITS units:
  // a value stored without its zero ends right behind its text all the same.
  WideSecond[static_cast<uint32_t>(size) / sizeof(WCHAR)] = 0;
  char value[REGISTRY_VALUE_SIZE];
  FromWideSecond(value, sizeof(value));
  const char* program = ProgramPart(value);
  if (!IsFullPath(program)) return ShowArchiverMissing();
  char command[COMMAND_LINE_SIZE];
  uint32_t length = FormatText(command, sizeof(command), "\"%s\" \"%s\"", program, ArchivePath);
  uint32_t flags = SfxHeader.Flags;
  bool zipVolumes = (flags & SFX_FLAG_SPANNED) && !(flags & SFX_FLAG_EXE_VOLUMES);
  if (zipVolumes && length > EXTENSION_AND_QUOTE_LENGTH) {
    memcpy(command + length - EXTENSION_AND_QUOTE_LENGTH, VOLUME_EXTENSION_AND_QUOTE, EXTENSION_AND_QUOTE_LENGTH);
  }
  return StartCommand(command) || ShowArchiverMissing();
}
