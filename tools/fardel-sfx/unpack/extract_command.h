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

// The test command's run on a built file that is not spanned, with
// password (none when empty), no questions and nothing printed: true when
// every member unpacked and matched its CRC-32. Otherwise stopText gets
// the program's stop message, paths with "/". Once per process: it puts
// the file's header in force and sets up the program's state for it.
bool TestUnpacksEveryMember(const std::string& file, const std::string& password, std::string* stopText);
