// Folder listings for the malformed-file checks: what a run left below a
// folder, and clearing it for the next run.
#pragma once

#include <string>
#include <vector>

// Every entry below root, as paths relative to it, sorted.
std::vector<std::string> EntriesBelow(const std::string& root);
// The entries that are neither keep nor inside the folder within (both
// relative to root).
std::vector<std::string> EntriesOutside(const std::string& root, const std::string& keep,
                                        const std::string& within);
// Removes everything below folder and leaves it empty.
void EmptyFolder(const std::string& folder);
