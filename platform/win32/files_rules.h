// Decisions of the Win32 file layer that the system does not enforce
// under Wine, kept apart so that the platform test program
// (tests/platform) can check them on their own.
#pragma once

#include <windows.h>

// The attributes the creation of a member's file passes for what stands
// at its path (GetFileAttributesW's answer, INVALID_FILE_ATTRIBUTES for
// nothing): the hidden and system bits of a file in the way, else normal.
DWORD ReplacementAttributes(DWORD existing);
