// The start-up checks of a built file, made by the self-extractor's own
// rules (startup/envelope_rules.h) but by reading the file, never running
// it: EnvelopeCrc over
// the stub image and the trailer, the trailer's five texts, the end
// record at EndRecordOffset, and CompleteMark. Each failed check is one
// problem, a reason why the program would stop before its dialog. So is a
// spanned file whose header names an end record: a set's program file
// never does, its end record lying on the last disk, so the file is one
// marked spanned alone, and the program asks for disk 1 of a set before
// anything else.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/fardel-sfx/shared/bounded_file.h"
#include "tools/fardel-sfx/read/header_locator.h"

enum class CheckResult { Passed, Failed, NotMade };

struct EnvelopeCheck {
  CheckResult crc;
  bool crcComputed;                // the covered bytes could be read
  uint32_t computedCrc;
  uint64_t crcStart;               // first covered byte
  CheckResult trailer;             // NotMade: no trailer (TrailerStart 0)
  std::vector<std::string> texts;  // the trailer's texts as found, up to five
  CheckResult endRecord;           // NotMade: spanned, or EndRecordOffset 0
  bool unfinished;                 // CompleteMark 0 (one of the problems)
  bool loneVolume;                 // spanned, yet holding its whole archive (one of the problems)
  std::vector<std::string> problems;
};

// The trailer's texts in order, as the report names them; the second is
// reserved.
constexpr const char* TRAILER_TEXT_NAMES[TRAILER_TEXT_COUNT] = {"folder", "reserved", "message", "title", "info"};

// What a file marked spanned outside its set does when run: "the program
// asks for disk 1 of a set, a disk labelled "PKBACK# 001", before anything
// else".
std::string LoneVolumeRun();

EnvelopeCheck CheckEnvelope(const BoundedFile& file, const LocatedHeader& header);
