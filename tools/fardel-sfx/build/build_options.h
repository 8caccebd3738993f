// The settings of one "fardel-sfx build" run, read from its command line.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/fardel-sfx/build/envelope_writer.h"
#include "tools/fardel-sfx/build/member_scan.h"
#include "tools/fardel-sfx/build/test_only_switches.h"
#include "tools/fardel-sfx/build/trailer_writer.h"
#include "tools/fardel-sfx/read/version_resource.h"

struct BuildOptions {
  std::string output;               // -o; STANDARD_OUTPUT_PATH for standard output
  std::string stub;                 // --stub; empty: the default search
  std::string zip;                  // --zip; empty: build from inputs
  std::vector<BuildInput> inputs;   // files and folders to pack
  bool changesFolder;               // -C given
  std::vector<std::string> excludes;  // --exclude patterns
  int level;                        // --level, 0 stores
  unsigned threads;                 // --threads; default: every core the process may use
  uint64_t volumeSize;              // --volumes: bytes per disk; 0 writes one file
  bool askPassword;                 // --password: prompt for the password
  std::string passwordFile;         // --password-file
  bool writeTrailer;                // false with --no-trailer
  bool quiet;                       // -q: no summary, no progress bar
  bool verbose;                     // -v: the summary lists the members
  std::vector<const TestOnlySwitch*> testSwitches;   // the test-only switches given, each once
  TrailerTexts texts;
  EnvelopeSettings envelope;
  bool versionGiven;                // a version resource option was given
  VersionFields version;            // the fields those options give; the others empty, version 0.0.0.0
};

// Parses args (the words after "build"). Refuses a wrong command line with
// EXIT_USAGE. Returns false after printing the help for --help, or the
// version for --version.
bool ParseBuildOptions(const std::vector<std::string>& args, BuildOptions* options);

void PrintBuildHelp(std::FILE* stream);

// The options that give a header the settings of flags: the flag
// switches and --ask. Flags that a build sets by itself name none: the
// password flag of a --zip build, which follows its members, the texts'
// UTF-8 mark and the custom title of --title.
std::vector<std::string> OptionsOfFlags(uint32_t flags);

// The refusal of --password-flag on a build that encrypts nothing; a
// --zip build is refused once its copy has found no encrypted member.
[[noreturn]] void RefusePasswordFlagWithoutEncryption();
