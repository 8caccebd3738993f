// Turning the files and folders named on the command line into the list
// of members of the archive to build.
//
// Each input is stored under its own name: a file "dir/a.txt" becomes the
// member "a.txt", a folder "x/" becomes "x/" followed by everything below
// it ("x/sub/", "x/sub/b.txt", ...). An input named after -C DIR is read
// from DIR and stored by its path below DIR, as tar stores it: "sub/b.txt"
// stays "sub/b.txt", and "." (or any path that comes to DIR itself) stands
// for DIR's contents, each entry under its own name, dotfiles too; no
// stored name starts with "./", and one that would climb out of DIR is
// refused. An absolute input is stored under its own name, -C or not.
// Inputs keep their command-line order; inside a folder, entries follow in
// byte order of their names, each folder before its contents.
#pragma once

#include <stdint.h>

#include <ctime>
#include <string>
#include <vector>

// A file or folder to pack, with the -C folder it is named from.
struct BuildInput {
  std::string word;     // as the command line gives it
  std::string folder;   // the -C folder in force for it; empty for none
};

// The path input is read from.
std::string InputPath(const BuildInput& input);

struct MemberSource {
  std::string name;      // member name; folders end with "/"
  std::string path;      // where the data is read from
  bool directory;
  std::time_t modified;
  uint32_t mode;         // the file's mode bits, kept in the external attributes
  uint64_t size;         // bytes in the file when it was scanned; 0 for a folder
};

// Refuses missing or unreadable inputs (EXIT_UNREADABLE) and anything that
// is neither a regular file nor a folder (EXIT_UNSUPPORTED). A member whose
// name matches one of excludes (fnmatch, so "*" also matches "/"; names
// are matched without a folder's final "/", and a pattern that ends in
// "/" matches folders only) is left out, a folder with everything below
// it. A file or folder named like one of the tool's temporaries
// (TEMPORARY_PREFIX, temporary_output.h) is never packed: it is left out
// and named on stderr. A pattern that leaves nothing out is warned of on
// stderr: it is most likely one that names a member otherwise than its
// stored name does.
std::vector<MemberSource> CollectMembers(const std::vector<BuildInput>& inputs,
                                         const std::vector<std::string>& excludes);
