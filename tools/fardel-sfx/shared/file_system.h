// The few questions the tool asks the file system about paths: a folder's
// entries, a path joined from a folder and a name, where a symbolic link
// leads, the real place of a path. Plain POSIX calls, so that the tool
// carries no path library and its locale machinery, which every run would
// otherwise pay for in start-up work and resident pages.
#pragma once

#include <string>
#include <vector>

// The names in folder, without "." and "..", in the order the system
// gives them; false, with errno telling why, when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>* names);

// folder and name with one "/" between them; name alone for an empty folder.
std::string JoinPath(const std::string& folder, const std::string& name);

// The target of the symbolic link at path; false when it is none or
// cannot be read.
bool ReadSymbolicLink(const std::string& path, std::string* target);

// The absolute path of an existing path with every link resolved; false
// when it does not exist or cannot be resolved.
bool RealPath(const std::string& path, std::string* real);

// True when path leads to a regular file.
bool IsRegularFile(const std::string& path);
