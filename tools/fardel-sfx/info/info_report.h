// What the info command finds out about a built file: its header, the
// start-up checks, and the members as a walk of the records lists them.
// Printed as text lines (info_text.cpp) or as one JSON object
// (info_json.cpp).
#pragma once

#include <stdint.h>

#include <string>

#include "tools/fardel-sfx/read/envelope_check.h"
#include "tools/fardel-sfx/read/header_locator.h"
#include "tools/fardel-sfx/read/member_walk.h"
#include "tools/fardel-sfx/read/name_collisions.h"
#include "tools/fardel-sfx/unpack/set_listing.h"
#include "tools/fardel-sfx/read/stub_identity.h"

struct InfoReport {
  std::string path;
  uint64_t size;
  LocatedHeader header;
  StubIdentity stub;
  EnvelopeCheck envelope;
  std::string walkedPath;   // the file the members were read from; empty when none was found
  MemberWalk walk;
  std::string directoryMismatch;   // how the walk and the central directory differ; empty when they agree
  std::vector<NameCollision> collisions;   // walked members whose names are one on Windows
  bool verbose;             // -v: the text form gives each member's offset and CRC-32
  std::string setFolder;    // DIR of a spanned set given as its folder; empty for a file
  std::vector<SetDisk> disks;   // that set's disks
  std::string mixedSet;     // why the set's disks may come from two builds; empty when nothing says so
};

// The names of the set bits of flags: SFX_FLAG_ names, and 0x... for bits
// without one.
std::vector<std::string> FlagNames(uint32_t flags);

// "stored", "deflated" or "method N".
std::string MethodName(uint16_t method);

// How the walk ended, in words.
std::string WalkEndText(const MemberWalk& walk);

// Whether the central directory lists the members the walk found, in
// words; empty when the walk did not reach the end record, so that there
// was nothing to compare.
std::string DirectoryText(const InfoReport& report);

// The trailer text of index as it shows: as stored when the header marks
// the texts as UTF-8, else converted from the ANSI code page in force.
std::string TrailerTextShown(const InfoReport& report, size_t index);

// The form the trailer texts are stored in, in words: "UTF-8
// (SFX_FLAG_UTF8_TEXTS)" or "unmarked, read in code page N".
std::string TextFormText(const InfoReport& report);

void PrintInfoText(const InfoReport& report);
// --names: each member's name as it unpacks, one a line, nothing else.
void PrintInfoNames(const InfoReport& report);
void PrintInfoJson(const InfoReport& report);
