// Copying an existing ZIP file into a self-extractor: every record from
// the first local header to the end of the end record (its comment
// included) goes over, with the central directory's local-header offsets
// and the end record's directory offset rebased so that they count from
// the start of the output file. Members whose sizes are in data
// descriptors get them in their local headers (descriptor_members.h);
// all else is copied byte for byte. The file is read in bounded pieces,
// whatever its size.
//
// The archive is checked first for everything the stub cannot walk or
// unpack; see CopyZipArchive.
#pragma once

#include <string>

#include "tools/fardel-sfx/build/build_output.h"
#include "tools/fardel-sfx/build/zip_layout.h"

// Appends the archive in the file at path to output at its current
// position. Refuses (EXIT_UNSUPPORTED) ZIP64 records and marks, methods
// other than stored and deflated (unsupported_members.h), several disks,
// local headers that differ from the central directory, data descriptors
// that do not hold its values, gaps between records, and member names the
// stub would stop at or that Windows cannot hold as files, with paths
// judged below folder (the --folder text; windows_names.h).
ZipLayout CopyZipArchive(BuildOutput& output, const std::string& path, const std::string& folder);
