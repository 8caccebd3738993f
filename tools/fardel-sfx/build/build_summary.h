// What the build command prints when it is done: where the output went,
// the sizes of its parts and, for a spanned set, each disk with its label
// and files; with -v, every member packed from files and folders. The
// summary goes to standard error when the file goes to standard output.
#pragma once

#include <stdint.h>

#include <string>

#include "tools/fardel-sfx/build/member_scan.h"
#include "tools/fardel-sfx/read/startup_verdict.h"
#include "tools/fardel-sfx/build/stub_image.h"
#include "tools/fardel-sfx/build/volume_set.h"
#include "tools/fardel-sfx/build/zip_layout.h"

// The first line names what was written, and, for a file made with a
// test-only switch, what it does when run: "fardel-sfx: wrote OUT, which
// would not run as is".
void PrintBuildSummary(const std::string& output, const StubImage& stub, size_t trailerSize, const ZipLayout& layout,
                       uint64_t fileSize, StartupVerdict verdict);

void PrintSetSummary(const VolumeSet& set, const StubImage& stub, size_t trailerSize, const ZipLayout& layout,
                     StartupVerdict verdict);

// The output as the summary and the warnings name it.
std::string ShownOutput(const std::string& output);

// One line per member: "  member   NAME (N bytes)", a folder by its name.
void PrintPackedMembers(const std::string& output, const std::vector<MemberSource>& members);
