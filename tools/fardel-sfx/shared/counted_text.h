// A count with its noun, singular for one and plural otherwise: "1 file",
// "3 files", "0 files". The tool's own texts count this way; the program's
// texts keep their own wording ("%d file(s) unzipped successfully"), which
// the tool shows as the program shows it.
#pragma once

#include <stdint.h>

#include <string>

std::string CountedText(uint64_t count, const char* singular, const char* plural);
