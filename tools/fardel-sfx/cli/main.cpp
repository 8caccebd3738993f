// The fardel-sfx command: a table of subcommands, each a name, a handler
// taking the words after the name, and one line of help. A new subcommand
// is one line here and a file of its own in tools/fardel-sfx.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/fardel-sfx/build/build_command.h"
#include "tools/fardel-sfx/shared/command_line.h"
#include "tools/fardel-sfx/unpack/extract_command.h"
#include "tools/fardel-sfx/info/info_command.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

struct Subcommand {
  const char* name;
  int (*run)(const std::vector<std::string>& args);
  const char* help;
};

const Subcommand Subcommands[] = {
    {"build", RunBuildCommand, "make a self-extractor from files and folders or a ZIP file"},
    {"extract", RunExtractCommand, "unpack a self-extractor here, as running it would"},
    {"test", RunTestCommand, "check every member of a self-extractor without writing anything"},
    {"info", RunInfoCommand, "describe a self-extractor's header, checks and members without running it"},
};

void PrintUsage(std::FILE* stream) {
  std::fprintf(stream, "usage: fardel-sfx COMMAND [options] ...\n\ncommands:\n");
  for (const Subcommand& command : Subcommands) std::fprintf(stream, "  %-10s %s\n", command.name, command.help);
  std::fprintf(stream, "\n\"fardel-sfx COMMAND --help\" describes a command's options. Every command takes\n"
                       "-q/--quiet, -v/--verbose, -h/--help and --version; \"fardel-sfx --version\" names this\n"
                       "version.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return EXIT_USAGE;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return EXIT_DONE;
  }
  if (name == "--version") {
    PrintVersion(stdout);
    return EXIT_DONE;
  }
  for (const Subcommand& command : Subcommands) {
    if (name != command.name) continue;
    SetCommandName(name);
    return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  RefuseCommandLine((name[0] == '-' ? "unknown option " : "unknown command ") + name);
}
