// The environment of the program under test: the driver's own variables
// with the changes a script asks for (set, or remove), as a block for
// CreateProcessW. Names compare without regard to case, as on Windows.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

class EnvironmentBlock {
 public:
  void Set(const std::wstring& name, const std::wstring& value);
  void Remove(const std::wstring& name);
  bool Changed() const { return !changes_.empty(); }
  // "NAME=VALUE\0...\0\0", sorted by name without regard to case.
  std::vector<wchar_t> Build() const;

 private:
  struct Change {
    std::wstring name;
    std::wstring value;
    bool remove;
  };
  std::vector<Change> changes_;
};
