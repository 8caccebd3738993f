// Building the program's environment block (see environment_block.h).
#include "environment_block.h"
#include <algorithm>

namespace {
// Produces the environment for a program about to be started: the driver's own variables with the
// script's changes applied. Set and Remove only queue a change; Build reads the driver's
// environment afresh, replays the queue in order, sorts the result and packs it into one block.
// The driver's own environment is never altered.
struct Variable {
  std::wstring name;
  std::wstring value;
};

// Ignores case, as Windows does for variable names, so a change to "PATH" also replaces "Path".
bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool NameBefore(const Variable& a, const Variable& b) {
  return CompareStringOrdinal(a.name.c_str(), -1, b.name.c_str(), -1, TRUE) == CSTR_LESS_THAN;
}

// The driver's own variables; entries such as "=C:=C:\" (a name that
// starts with '=') keep that '=' in the name.
std::vector<Variable> OwnVariables() {
  std::vector<Variable> variables;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry && *entry; entry += wcslen(entry) + 1) {
    std::wstring text(entry);
    // Searching from index 1 skips a leading '=': "=C:=C:\" splits at index 3 into "=C:" and
    // "C:\".
    size_t equals = text.find(L'=', 1);
    if (equals == std::wstring::npos) continue;
    variables.push_back({text.substr(0, equals), text.substr(equals + 1)});
  }
  if (strings) FreeEnvironmentStringsW(strings);
  return variables;
}
}  // namespace

void EnvironmentBlock::Set(const std::wstring& name, const std::wstring& value) {
  changes_.push_back({name, value, false});
}

void EnvironmentBlock::Remove(const std::wstring& name) { changes_.push_back({name, L"", true}); }

std::vector<wchar_t> EnvironmentBlock::Build() const {
  std::vector<Variable> variables = OwnVariables();
  for (const Change& change : changes_) {
    // The old entry goes even when a value is being set, so a name never appears twice and the
    // last change to it wins.
    variables.erase(std::remove_if(variables.begin(), variables.end(),
                                   [&](const Variable& v) { return SameName(v.name, change.name); }),
                    variables.end());
    if (!change.remove) variables.push_back({change.name, change.value});
  }
  // Windows expects the block sorted by name without regard to case.
  std::stable_sort(variables.begin(), variables.end(), NameBefore);
  std::vector<wchar_t> block;
  for (const Variable& variable : variables) {
    std::wstring entry = variable.name + L"=" + variable.value;
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back(L'\0');
  }
  // This zero ends the list after the last entry's own: "A=1" alone becomes A, =, 1, 0, 0.
  block.push_back(L'\0');
  if (block.size() == 1) block.push_back(L'\0');  // an empty block still ends with two zeros
  return block;
}
