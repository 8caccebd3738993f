// "fardel-sfx info": describes a built file without running anything:
// the header fields, the flags by name, the trailer texts, the start-up
// checks and the members, as text lines or as JSON.
#pragma once

#include <string>
#include <vector>

// Exit codes of the command besides those of refuse.h.
constexpr int EXIT_WOULD_NOT_START = 1;   // the program would stop at start-up (the problems say why)

// Runs the command on the words after "info". Returns 0 when the file
// would start and its walk reaches the end, EXIT_WOULD_NOT_START,
// EXIT_UNSUPPORTED when it would start but the unpacking run would stop or
// the central directory lists other members than the walk finds, or
// EXIT_NAME_COLLISION (name_collisions.h) when nothing of that is wrong
// but two member names are one on Windows.
int RunInfoCommand(const std::vector<std::string>& args);
