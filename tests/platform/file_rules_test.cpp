// The Win32 file rules that Wine does not enforce, checked on the layer's
// own code: the attributes ReplacementAttributes gives for what stands at
// a path, and what PlatformCreate does over each kind of existing file.
// Windows refuses CREATE_ALWAYS with normal attributes over a hidden or
// system file; Wine allows it, so the program checks the attributes the
// layer asks for, and the host reads them again from a relay trace of its
// CreateFileW calls.
//
// Usage: file_rules_test FOLDER. The host has written "old" into
// FOLDER\read-only.txt and made it unwritable (and immutable as root:
// Wine takes the missing write permission as the read-only attribute, and
// root writes such a file anyway); the program makes the other files,
// gives them their attributes with SetFileAttributesW, and prints one line
// per check and the closing line "N passed, N failed". Exit code 0 when
// every check passed, 1 otherwise, 2 for bad usage.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/win32/files_rules.h"

namespace {
constexpr DWORD NONE = INVALID_FILE_ATTRIBUTES;
constexpr DWORD HIDDEN = FILE_ATTRIBUTE_HIDDEN;
constexpr DWORD SYSTEM = FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD READ_ONLY = FILE_ATTRIBUTE_READONLY;
constexpr DWORD NORMAL = FILE_ATTRIBUTE_NORMAL;
constexpr DWORD ARCHIVE = FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD DIRECTORY = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD KEPT = HIDDEN | SYSTEM;

// ReplacementAttributes alone: GetFileAttributesW's answer, what it gives.
struct Rule {
  DWORD existing;
  DWORD replacement;
};
const Rule RULES[] = {
    {NONE, NORMAL},
    {NORMAL, NORMAL},
    {ARCHIVE, NORMAL},
    {READ_ONLY, NORMAL},
    {READ_ONLY | ARCHIVE, NORMAL},
    {HIDDEN, HIDDEN},
    {SYSTEM, SYSTEM},
    {HIDDEN | SYSTEM, HIDDEN | SYSTEM},
    {HIDDEN | ARCHIVE, HIDDEN},
    {HIDDEN | SYSTEM | ARCHIVE | READ_ONLY, HIDDEN | SYSTEM},
    {DIRECTORY, NORMAL},
    {DIRECTORY | HIDDEN | SYSTEM, HIDDEN | SYSTEM},
};

// Files in the folder: the file's name, the attributes the program gives
// it (0: the host made it; NONE: no file), the attributes it must then
// have of HIDDEN | SYSTEM | READ_ONLY, what ReplacementAttributes gives,
// and whether PlatformCreate replaces it.
struct FileCase {
  const wchar_t* name;
  DWORD given;
  DWORD held;
  DWORD replacement;
  bool replaced;
};
const FileCase FILES[] = {
    {L"hidden.txt", HIDDEN, HIDDEN, HIDDEN, true},
    {L"system.txt", SYSTEM, SYSTEM, SYSTEM, true},
    {L"hidden-system.txt", HIDDEN | SYSTEM, HIDDEN | SYSTEM, HIDDEN | SYSTEM, true},
    {L"read-only.txt", 0, READ_ONLY, NORMAL, false},
    {L"normal.txt", NORMAL, 0, NORMAL, true},
    {L"missing.txt", NONE, 0, NORMAL, true},
};
const char OLD_TEXT[] = "old";
const char NEW_TEXT[] = "replaced";

int passed = 0;
int failed = 0;

void Check(bool good, const std::string& what) {
  (good ? passed : failed)++;
  std::printf("%s %s\n", good ? "ok" : "FAILED", what.c_str());
}

std::string Utf8(const std::wstring& wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &text[0], size, nullptr, nullptr);
  text.resize(size - 1);
  return text;
}

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
  return text;
}

void WriteOld(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, OLD_TEXT, sizeof OLD_TEXT - 1, &written, nullptr);
  CloseHandle(file);
}

std::string Contents(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(cannot open)";
  char buffer[64];
  DWORD count = 0;
  ReadFile(file, buffer, sizeof buffer, &count, nullptr);
  CloseHandle(file);
  return std::string(buffer, count);
}

void CheckRules() {
  for (const Rule& rule : RULES) {
    DWORD got = ReplacementAttributes(rule.existing);
    Check(got == rule.replacement,
          "ReplacementAttributes(" + Hex(rule.existing) + ") = " + Hex(got) + ", expected " + Hex(rule.replacement));
  }
}

void CheckFile(const std::wstring& folder, const FileCase& test) {
  std::wstring path = folder + L"\\" + test.name;
  std::string name = Utf8(test.name);
  if (test.given != 0 && test.given != NONE) {
    WriteOld(path);
    SetFileAttributesW(path.c_str(), test.given);
  }
  DWORD existing = GetFileAttributesW(path.c_str());
  DWORD held = existing == NONE ? 0 : existing & (KEPT | READ_ONLY);
  Check((existing == NONE) == (test.given == NONE), name + ": exists " + Hex(existing));
  Check(held == test.held, name + ": holds " + Hex(held) + " before, expected " + Hex(test.held));
  DWORD replacement = ReplacementAttributes(existing);
  Check(replacement == test.replacement,
        name + ": replacement attributes " + Hex(replacement) + ", expected " + Hex(test.replacement));

  FileHandle file = PlatformCreate(Utf8(path).c_str());
  bool created = file != FILE_ERROR;
  Check(created == test.replaced, name + (created ? ": created" : ": not created") +
                                      (test.replaced ? ", expected created" : ", expected not created"));
  if (created) {
    PlatformWrite(file, NEW_TEXT, sizeof NEW_TEXT - 1);
    PlatformClose(file);
  }
  std::string expected = test.replaced ? NEW_TEXT : OLD_TEXT;
  std::string contents = Contents(path);
  Check(contents == expected, name + ": holds \"" + contents + "\", expected \"" + expected + "\"");
  DWORD after = GetFileAttributesW(path.c_str());
  DWORD kept = after == NONE ? 0 : after & KEPT;
  Check(kept == (test.held & KEPT), name + ": hidden and system after " + Hex(kept) + ", expected " +
                                        Hex(test.held & KEPT));
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: file_rules_test FOLDER\n");
    return 2;
  }
  CheckRules();
  for (const FileCase& test : FILES) CheckFile(argv[1], test);
  std::printf("%d passed, %d failed\n", passed, failed);
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}
