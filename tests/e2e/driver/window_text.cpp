// Texts of foreign windows (see window_text.h).
#include "window_text.h"
#include <vector>

namespace {
// The limit holds for each message, so WindowText, which sends two, can take up to 4 seconds.
constexpr UINT kTextTimeoutMs = 2000;
}

std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  // The first call only measures and the second fills. Passing the length keeps the terminator out
  // of the count; a length of zero would make the call fail, hence the early return.
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                 nullptr, 0, nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], size,
                      nullptr, nullptr);
  return out;
}

std::wstring WideFromUtf8(const std::string& utf8) {
  if (utf8.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                 nullptr, 0);
  std::wstring out(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], size);
  return out;
}

// An empty result means either an empty text or a window that did not answer in time.
std::string WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs,
                           &length))
    return {};
  // WM_GETTEXT counts the terminator in the buffer size but not in its result: for "Next" the
  // length is 4, the buffer 5 and copied 4.
  std::vector<wchar_t> buffer(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(),
                           reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                           kTextTimeoutMs, &copied))
    return {};
  return Utf8FromWide(std::wstring(buffer.data(), copied));
}

std::string ClassName(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return Utf8FromWide(name);
}

std::string WithoutMnemonics(const std::string& label) {
  std::string out;
  for (size_t i = 0; i < label.size(); ++i) {
    // Skipping the marker copies the character after it unexamined, so "R&&D" gives "R&D"; a lone
    // '&' at the very end is kept.
    if (label[i] == '&' && i + 1 < label.size()) ++i;  // "&&" keeps one '&'
    out += label[i];
  }
  return out;
}
