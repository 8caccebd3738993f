// Whole-file reads, and the names of paths that every command shares.
//
// Small inputs (the stub) are read whole; member data is read by
// build/member_data.h, a --zip archive by bounded reads
// (bounded_file.h), a password file by password_input.h. The files the
// builder writes are build/build_output.h's.
// Failures are refused with EXIT_UNREADABLE.
#pragma once

#include <stdint.h>

#include <cstdio>
#include <string>
#include <vector>

// Reads the file at path into bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes);

// Same, refusing with "<path>: <the system's reason>" on failure.
std::vector<uint8_t> ReadInputFile(const std::string& path);

// The output path "-": the built file goes to standard output.
constexpr const char STANDARD_OUTPUT_PATH[] = "-";
// How messages name it.
constexpr const char STANDARD_OUTPUT_NAME[] = "standard output";

// The folder part of path: "." for a bare name, "/" for a name at the root.
std::string FolderOf(const std::string& path);
