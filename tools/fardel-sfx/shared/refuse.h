// How the tool turns down what it cannot do: one message on stderr, a
// named exit code, and no half-written output left behind.
//
// Every subcommand refuses bad input through Refuse, so that messages all
// read "fardel-sfx: <message>" and scripts can tell failures apart by code;
// a message about one file reads "fardel-sfx: FILE: reason", as GNU tools
// write it, with the system's own reason when a system call failed. A
// message is printed as PrintableText shows it (printable_text.h): the
// names and texts it holds cannot drive the terminal, nor end its line.
#pragma once

#include <string>
#include <vector>

// Exit codes of the tool.
constexpr int EXIT_DONE = 0;
constexpr int EXIT_USAGE = 2;         // the command line is wrong
constexpr int EXIT_UNREADABLE = 3;    // an input, the stub or the output cannot be read or written,
                                      // or a library the command needs cannot be loaded
constexpr int EXIT_UNSUPPORTED = 4;   // the input holds something the stub cannot unpack
constexpr int EXIT_BAD_STUB = 5;      // the stub image has no single header record

// Prints "fardel-sfx: " and message to stderr, holds back the caught
// signals (caught_signals.h), runs the cleanup SetRefusalCleanup set (the
// removal of the build's temporary output, build/temporary_output.h), and
// ends the process with exitCode.
[[noreturn]] void Refuse(int exitCode, const std::string& message);

// Refuses with heading on the first line and each of lines on one of its
// own, indented by two blanks.
[[noreturn]] void RefuseListing(int exitCode, const std::string& heading, const std::vector<std::string>& lines);

// Refuses with message, then hint on a line of its own as it is, as GNU
// tools point to their help ("Try 'fardel-sfx build --help'.").
[[noreturn]] void RefuseWithHint(int exitCode, const std::string& message, const std::string& hint);

// What a refusal undoes before the process ends, set by the layer that
// has something to undo; nothing until then.
void SetRefusalCleanup(void (*cleanup)());

// Refuses with "FILE: reason".
[[noreturn]] void RefuseFile(int exitCode, const std::string& path, const std::string& reason);

// Refuses with "FILE: " and the system's reason for the call on path that
// has just failed (strerror of errno: "No such file or directory"), or
// "not a regular file" when errno is 0: no call failed, the file is of
// another kind.
[[noreturn]] void RefuseSystemError(int exitCode, const std::string& path);
