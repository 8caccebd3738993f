// The code pages of the Windows system the host stands in for. A Windows
// system has an ANSI code page, which its file calls take names in, and an
// OEM code page, which ZIP member names without the UTF-8 flag are stored
// in; the one follows from the other, as each language's Windows pairs
// them. The host has neither, so the tool says which to judge by
// (PosixSetCodePage); the conversions (text_encoding.cpp) use the C
// library's converters under the code pages' names.
#include <string.h>

#include "platform/posix/posix_state.h"

namespace {

struct CodePagePair {
  uint32_t ansi;
  uint32_t oem;
  const char* ansiName;   // the converter's name of each
  const char* oemName;
};

// The pairs Windows ships, for the code pages the C library converts.
// Where the system code page is UTF-8, both are 65001 and names without
// the UTF-8 flag are read as code page 437.
const CodePagePair CODE_PAGE_PAIRS[] = {
    {874, 874, "CP874", "CP874"},          {932, 932, "WINDOWS-31J", "WINDOWS-31J"},
    {936, 936, "CP936", "CP936"},          {949, 949, "CP949", "CP949"},
    {950, 950, "CP950", "CP950"},          {1250, 852, "CP1250", "CP852"},
    {1251, 866, "CP1251", "CP866"},        {1252, 437, "CP1252", "CP437"},
    {1253, 737, "CP1253", "CP737"},        {1254, 857, "CP1254", "CP857"},
    {1255, 862, "CP1255", "CP862"},        {1257, 775, "CP1257", "CP775"},
    {1258, 1258, "CP1258", "CP1258"},      {POSIX_UTF8_CODE_PAGE, POSIX_UTF8_CODE_PAGE, "UTF-8", "CP437"},
};

const CodePagePair* Chosen = &CODE_PAGE_PAIRS[7];   // 1252 with 437, the default

}  // namespace

bool PosixSetCodePage(uint32_t ansiCodePage) {
  for (const CodePagePair& pair : CODE_PAGE_PAIRS) {
    if (pair.ansi != ansiCodePage) continue;
    Chosen = &pair;
    ResetCodePageConverters();
    return true;
  }
  return false;
}

uint32_t PosixAnsiCodePage() { return Chosen->ansi; }

uint32_t PosixOemCodePage() { return Chosen->oem; }

const char* AnsiConverterName() { return Chosen->ansiName; }

const char* OemConverterName() { return Chosen->oemName; }

std::vector<uint32_t> PosixSupportedCodePages() {
  std::vector<uint32_t> pages;
  for (const CodePagePair& pair : CODE_PAGE_PAIRS) pages.push_back(pair.ansi);
  return pages;
}
