// The --codepage option of extract, test and info: the Windows system
// whose code pages the host judges names and texts by. A ZIP member name
// without the UTF-8 flag, and a trailer text the builder did not mark as
// UTF-8, read differently on a Japanese Windows than on a Western one; a
// Linux user asks how a file behaves on either by naming its ANSI code
// page (platform/posix/posix_hooks.h). The default is 1252, whose OEM code
// page is 437.
#pragma once

#include <stdint.h>

#include <string>

#include "tools/fardel-sfx/shared/command_line.h"

constexpr uint32_t DEFAULT_CODE_PAGE = 1252;

// The option's entry in a command's table.
extern const OptionDefinition CODE_PAGE_OPTION;

// True when option is --codepage: its value is put in force (refused with
// EXIT_USAGE, listing the supported code pages, when the host cannot stand
// in for it).
bool TakeCodePageOption(const ParsedOption& option);

// The code pages in force, as every command states them: "932 (OEM 932)";
// for the UTF-8 setting, "65001 (UTF-8; names without the UTF-8 flag read
// as OEM 437)".
std::string CodePageText();
