// Which standard icon a message box shows: "stop", "question",
// "exclamation", "information" or "none" ("unknown" when the picture
// matches none of them). Icon handles cannot be compared across processes
// under Wine, so the icon static's picture on the screen is compared with
// the driver's own rendering of each standard icon.
#pragma once
#include <windows.h>
#include <string>

std::string IconKind(HWND iconStatic);
