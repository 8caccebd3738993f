// The folder a self-extractor names in its trailer, as Windows places it:
// below the folder it is run in, or somewhere of its own. The stub unpacks
// into it by default; extract (without -d) uses it only when it stays
// below the current folder, and info flags one that does not.
#pragma once

#include <string>

enum class FolderPlace {
  None,        // no folder: the stub asks, or takes its default
  Relative,    // below the folder the file is run in
  ClimbsOut,   // relative, but a component climbs up ("..", "..." or ".. ")
  Rooted,      // "\x": the root of the current drive
  Drive,       // "C:x" or "C:\x"
  Network,     // "\\server\share"
};

// The place of a folder text (Windows form, "\" or "/" between components).
// The forms are tried in the order network, rooted, drive; a relative
// folder climbs when a component does by the stub's rule for member names.
FolderPlace PlaceOfFolder(const std::string& folder);

// The folder extract unpacks into without -d, relative to the current
// folder: a relative folder as it is; any other the last component that
// is a name ("C:\Program Files\App" gives "./App"); "." when none is.
std::string FolderUsedHere(const std::string& folder);

// The place in words for messages ("names a drive", "climbs out of the
// folder it is run in", ...); empty for None and Relative.
std::string FolderPlaceProblem(FolderPlace place);

// The place as JSON names it: "none", "relative", "climbs out", "rooted",
// "drive", "network".
const char* FolderPlaceName(FolderPlace place);
