// How the tool turns down what it cannot do: one message on stderr, a
// named exit code, and no half-written output left behind.
//
// Every subcommand refuses bad input through Refuse, so that messages all
// read "fardel-sfx: <message>" and scripts can tell failures apart by code.
#pragma once

#include <string>

// Exit codes of the tool.
constexpr int EXIT_DONE = 0;
constexpr int EXIT_USAGE = 2;         // the command line is wrong
constexpr int EXIT_UNREADABLE = 3;    // an input, the stub or the output cannot be read or written
constexpr int EXIT_UNSUPPORTED = 4;   // the input holds something the stub cannot unpack
constexpr int EXIT_BAD_STUB = 5;      // the stub image has no single header record

// Prints "fardel-sfx: " and message to stderr, removes the build's
// temporary output (temporary_output.h), and ends the process with
// exitCode.
[[noreturn]] void Refuse(int exitCode, const std::string& message);
