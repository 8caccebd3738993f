// The --codepage option (see code_page_option.h).
#include "tools/fardel-sfx/shared/code_page_option.h"

#include "platform/posix/posix_hooks.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

// The OEM code page the host reads unflagged names in where the system
// code page is UTF-8 (code_pages.cpp).
constexpr uint32_t UTF8_SETTING_OEM_PAGE = 437;
// Code page numbers have at most five digits (65001).
constexpr size_t CODE_PAGE_DIGITS_MAX = 5;

std::string SupportedList() {
  std::string list;
  for (uint32_t page : PosixSupportedCodePages()) list += (list.empty() ? "" : ", ") + std::to_string(page);
  return list;
}

}  // namespace

const OptionDefinition CODE_PAGE_OPTION = {
    "--codepage", nullptr, "N",
    "judge names and texts as a Windows system of ANSI code page N does (default 1252, OEM 437)"};

bool TakeCodePageOption(const ParsedOption& option) {
  if (std::string(option.definition->name) != CODE_PAGE_OPTION.name) return false;
  const std::string& value = option.value;
  bool digits = !value.empty() && value.size() <= CODE_PAGE_DIGITS_MAX && value.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || !PosixSetCodePage(uint32_t(std::stoul(value)))) {
    Refuse(EXIT_USAGE, "option --codepage takes one of " + SupportedList() + ", not " + value);
  }
  return true;
}

std::string CodePageText() {
  uint32_t ansi = PosixAnsiCodePage();
  if (ansi == POSIX_UTF8_CODE_PAGE) {
    return std::to_string(ansi) + " (UTF-8; names without the UTF-8 flag read as OEM " +
           std::to_string(UTF8_SETTING_OEM_PAGE) + ")";
  }
  return std::to_string(ansi) + " (OEM " + std::to_string(PosixOemCodePage()) + ")";
}
