// The texts a damaged self-extracting file may end with: the program's own
// stop messages, each known by a short name, and the name of how a whole
// run ended, for the sweeps' histograms and the fuzz targets' checks.
#pragma once

#include <string>

#include "support/malformed_runner.h"

// The short name of the program's stop message that text is ("header
// corrupt", "30 invalid header", "35 read error <9>", ...), or "" when it is
// none of them. Read errors must name archivePath, and the messages that
// name an output file or folder must name one below target. Valid while
// the message table is loaded (RunBuiltFile leaves it so).
std::string ProgramMessageName(const std::string& text, const std::string& archivePath,
                               const std::string& target);

// How a run ended: "unpacked", a refusal of the tool ("no header record",
// "spanned set refused", "incomplete stub"), or "stopped: NAME" with the
// name of its one stop message; "" when the run ended any other way (no
// box, several boxes, a box that is not a stop box or not the program's).
std::string OutcomeName(const BuiltFileRun& run, const std::string& archivePath, const std::string& target);
