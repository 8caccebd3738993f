// How long a member's path is once joined under the folder it unpacks
// into, against the 259 UTF-16 units of a Windows path (MAX_PATH, 260
// with its terminating zero): the program cannot create a file or folder
// whose path is longer.
//
// The folder is the one the builder knows: --folder when it names a place
// on its own (a drive "X:" or a network path "\\server"), which makes the
// length certain. Anything else is only known once the file runs, and is
// taken as what the program uses when the file names no folder: the TMP
// folder of a user, assumed to be C:\Users\ with a name of 20 characters,
// then \AppData\Local\Temp (48 units); a relative --folder lies inside it.
#pragma once

#include <stdint.h>

#include <string>

// The units a Windows path may hold, without the terminating zero.
constexpr uint32_t WINDOWS_PATH_UNITS_MAX = 259;
// The folder assumed where the real one is not known, in words.
constexpr char ASSUMED_FOLDER_TEXT[] = "C:\\Users\\<20 characters>\\AppData\\Local\\Temp";

struct TargetPath {
  uint32_t units;         // of the folder, a separator and the name
  bool certain;           // the folder is the one --folder gives
  std::string folder;     // as messages name it
};

// The path of the member name (UTF-8, as it unpacks; "/" or "\" between
// components) below folder (the --folder text, empty without one).
TargetPath TargetPathOf(const std::string& name, const std::string& folder);

// Empty when the path fits; else "N UTF-16 units below FOLDER, over the
// 259 of a Windows path".
std::string TargetPathProblem(const TargetPath& path);
