// One whole run of a self-extracting file the way the host tool's test and
// extract commands take it, in this process: the file's header record is
// located and put in force, the envelope is opened under a recovery point
// as at start-up, and, when it opens on a finished stub, the unpacking run
// writes every member below a target folder with a known password and
// existing files replaced. Shared by the malformed-file sweeps and the
// fuzz targets; every block the previous run left is released first.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// How far a run got.
enum class RunStage {
  NoHeader,         // the file holds no header record (the tool refuses it)
  SpannedRefused,   // the header marks a disk-spanned set (the tool refuses it)
  EnvelopeFailed,   // start-up stopped with a message
  EnvelopeOpened,   // start-up passed and no run was asked for
  IncompleteStub,   // the header's CompleteMark is 0
  RunEnded,         // the unpacking run returned; see code
};

struct BuiltFileRun {
  RunStage stage = RunStage::NoHeader;
  int code = -1;                    // the unpacking run's result when it ran
  std::vector<std::string> texts;   // message boxes shown, in order
  std::vector<uint32_t> types;      // and their types
  uint32_t fileCount = 0;           // members extracted
};

enum class RunExtent { EnvelopeOnly, WholeRun };

// file and target are host paths (no backslashes, at most 260 characters);
// password may be null for none. With EnvelopeOnly the run stops once the
// envelope has opened, its texts in their buffers and the file closed.
BuiltFileRun RunBuiltFile(const std::string& file, const std::string& target, const char* password,
                          RunExtent extent = RunExtent::WholeRun);
