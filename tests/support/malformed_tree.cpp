// Folder listings for the malformed-file checks (see malformed_tree.h).
#include "support/malformed_tree.h"

#include <algorithm>
#include <filesystem>

// Walks a folder tree into a sorted list of relative paths, so listings compare equal whatever
// order the file system returns. The filter for stray entries works on that list, and a root that
// cannot be opened yields an empty one.
std::vector<std::string> EntriesBelow(const std::string& root) {
  std::vector<std::string> entries;
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    entries.push_back(std::filesystem::relative(it->path(), root).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> EntriesOutside(const std::string& root, const std::string& keep,
                                        const std::string& within) {
  std::vector<std::string> outside;
  for (const std::string& entry : EntriesBelow(root)) {
    // The added slash makes this a folder test: with within "out", "out/a" is skipped but "output"
    // is still listed.
    if (entry == keep || entry == within || entry.rfind(within + "/", 0) == 0) continue;
    outside.push_back(entry);
  }
  return outside;
}

void EmptyFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder, ignored);
}
