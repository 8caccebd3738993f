// "fardel-sfx extract" and "fardel-sfx test": the self-extractor's own
// unpacking run on the host, on a built file. The file's header record is
// located and put in force, the envelope is opened and checked as at
// start-up, and the run unpacks every member into the target folder (or,
// when testing, writes nothing and only checks each member's CRC-32).
#pragma once

#include <string>
#include <vector>

// Exit codes beside those of refuse.h.
constexpr int EXIT_RUN_FAILED = 1;   // the run stopped (the program's message is on stderr), or a
                                     // test found the central directory listing other members
constexpr int EXIT_FILES_KEPT = 6;   // the run ended, but existing files were kept (answered No)

int RunExtractCommand(const std::vector<std::string>& args);
int RunTestCommand(const std::vector<std::string>& args);
