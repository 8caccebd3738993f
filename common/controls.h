// Control identifiers of the two dialogs and the meter's private messages.
// The dialog templates (startup/dialogs.txt) and every part that drives a
// control use these names; the values are fixed by the templates.
#pragma once

#include <stdint.h>

// Main dialog.
constexpr int ID_INTRODUCTION = 101;
constexpr int ID_OVERWRITE_CHECK = 102;
constexpr int ID_UNUSED_STATIC = 103;
constexpr int ID_HELP_BUTTON = 104;
constexpr int ID_FOLDER_LABEL = 105;
constexpr int ID_FOLDER_EDIT = 106;
constexpr int ID_STATUS_LINE = 109;
constexpr int ID_HIDDEN_CHECK = 111;
constexpr int ID_ABOUT_BUTTON = 112;
constexpr int ID_RUN_ARCHIVER_BUTTON = 113;
constexpr int ID_BROWSE_BUTTON = 115;
constexpr int ID_METER = 201;
constexpr int ID_UNZIP_BUTTON = 1;    // IDOK
constexpr int ID_CLOSE_BUTTON = 2;    // IDCANCEL

// Password dialog.
constexpr int ID_PASSWORD_PROMPT = 401;
constexpr int ID_PASSWORD_EDIT = 402;

// The meter's messages (WM_USER and on).
constexpr uint32_t MTR_SETRANGE = 0x400;
constexpr uint32_t MTR_GETRANGE = 0x401;
constexpr uint32_t MTR_SETPOS = 0x402;
constexpr uint32_t MTR_GETPOS = 0x403;
constexpr uint32_t METER_FULL_RANGE = 100;   // the range the dialog sets: percent
