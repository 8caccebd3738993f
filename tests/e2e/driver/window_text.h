// Reading texts of windows that belong to the program under test. The
// texts are asked for with WM_GETTEXT under a time limit (a hung program
// must not hang the driver) and handed on as UTF-8.
#pragma once
#include <windows.h>
#include <string>

std::string Utf8FromWide(const std::wstring& wide);
std::wstring WideFromUtf8(const std::string& utf8);
std::string WindowText(HWND window);
std::string ClassName(HWND window);
std::string WithoutMnemonics(const std::string& label);  // "&Yes" -> "Yes"
