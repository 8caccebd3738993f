// The host's stand-in for a Windows system's code pages (code_pages.cpp,
// text_encoding.cpp): the pairs of ANSI and OEM code page it takes, and
// the conversions into UTF-8 of OEM member names (decoded in the OEM code
// page when the ANSI one holds every character exactly, else read in the
// ANSI one; code page 437 under the UTF-8 system code page) and of ANSI
// texts. Every conversion is cut between characters at its capacity and
// never writes past it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/posix_hooks.h"
#include "support/host_fixture.h"

namespace {

enum Conversion { OEM_NAME, ANSI_TEXT };

struct Case {
  uint32_t codePage;
  Conversion conversion;
  std::string bytes;
  std::string text;     // the UTF-8 form
  uint32_t capacity = 64;
};

std::string Convert(const Case& c) {
  std::vector<char> text(c.capacity + 16, '#');
  if (c.conversion == OEM_NAME) {
    PlatformOemNameToText(c.bytes.c_str(), text.data(), c.capacity);
  } else {
    PlatformAnsiToText(c.bytes.c_str(), text.data(), c.capacity);
  }
  for (size_t i = c.capacity; i < text.size(); ++i) EXPECT_EQ(text[i], '#') << "written past the capacity";
  return text.data();
}

}  // namespace

TEST(PosixCodePages, PairsOfTheSystemsStoodIn) {
  struct Pair {
    uint32_t ansi, oem;
  };
  const std::vector<Pair> pairs = {{1252, 437}, {1250, 852}, {1251, 866}, {1253, 737}, {1254, 857},
                                   {1255, 862}, {1257, 775}, {932, 932},  {936, 936},  {949, 949},
                                   {950, 950},  {874, 874},  {1258, 1258}, {POSIX_UTF8_CODE_PAGE, POSIX_UTF8_CODE_PAGE}};
  for (const Pair& p : pairs) {
    ScopedCodePage codePage(p.ansi);
    EXPECT_EQ(PosixAnsiCodePage(), p.ansi);
    EXPECT_EQ(PosixOemCodePage(), p.oem) << p.ansi;
  }
  EXPECT_EQ(PosixSupportedCodePages().size(), pairs.size());
  ScopedCodePage japanese(932);
  for (uint32_t unknown : {437u, 1200u, 0u, 1256u}) {
    EXPECT_FALSE(PosixSetCodePage(unknown)) << unknown;
    EXPECT_EQ(PosixAnsiCodePage(), 932u);
  }
}

TEST(PosixCodePages, NamesAndTextsBecomeUtf8) {
  const std::vector<Case> cases = {
      {1252, OEM_NAME, "caf\x82", "caf\xC3\xA9"},
      {1252, OEM_NAME, "\x80\x81", "\xC3\x87\xC3\xBC"},
      {1252, OEM_NAME, "\xDA\xC4\xBF", "\xC3\x9A\xC3\x84\xC2\xBF"},           // 1252 lacks box drawing
      {1252, OEM_NAME, "\x81\x90", "\xC3\xBC\xC3\x89"},
      {POSIX_UTF8_CODE_PAGE, OEM_NAME, "\xDA\xC4\xBF", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90"},
      {POSIX_UTF8_CODE_PAGE, OEM_NAME, "caf\xC3\xA9", "caf\xE2\x94\x9C\xE2\x8C\x90"},
      {1251, OEM_NAME, "\x8F\xE0\xA8\xA2\xA5\xE2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {1250, OEM_NAME, "\xFD", "\xC5\x99"},
      {932, OEM_NAME, "\x95\x5C\x8E\xA6", "\xE8\xA1\xA8\xE7\xA4\xBA"},
      {932, OEM_NAME, "\xB1", "\xEF\xBD\xB1"},
      {936, OEM_NAME, "\x81\x5C", "\xE4\xB9\x97"},
      {1252, ANSI_TEXT, "\xC3\xBC", "\xC3\x83\xC2\xBC"},
      {1252, ANSI_TEXT, "\x80", "\xE2\x82\xAC"},
      {1252, ANSI_TEXT, "\x81", "\xC2\x81"},                                  // undefined: the Latin-1 character
      {POSIX_UTF8_CODE_PAGE, ANSI_TEXT, "\xC3\xBC", "\xC3\xBC"},
      {POSIX_UTF8_CODE_PAGE, ANSI_TEXT, "a\xFF" "b", "a\xEF\xBF\xBD" "b"},    // malformed: U+FFFD
      {932, ANSI_TEXT, "\x95\x5C", "\xE8\xA1\xA8"},
      {932, ANSI_TEXT, "a\x95", "a\xE3\x83\xBB"},                             // a lead byte at the end
      {1251, ANSI_TEXT, "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
  };
  for (const Case& c : cases) {
    ScopedCodePage codePage(c.codePage);
    EXPECT_EQ(Convert(c), c.text) << c.codePage << " " << c.bytes;
  }
}

// 200 bytes of a name, each three bytes of UTF-8, fill 601 bytes; one
// byte less cuts the last character whole.
TEST(PosixCodePages, ConversionsAreCutBetweenCharacters) {
  const std::string line = "\xE2\x94\x80";
  const std::string name(200, '\xC4');
  const std::vector<Case> cases = {
      {POSIX_UTF8_CODE_PAGE, OEM_NAME, name, Repeat(line, 200), 601},
      {POSIX_UTF8_CODE_PAGE, OEM_NAME, name, Repeat(line, 199), 600},
      {POSIX_UTF8_CODE_PAGE, OEM_NAME, name, Repeat(line, 199), 598},
      {POSIX_UTF8_CODE_PAGE, OEM_NAME, name, Repeat(line, 198), 597},
      {POSIX_UTF8_CODE_PAGE, OEM_NAME, name, "", 1},
      {932, OEM_NAME, std::string(260, '\xB1'), Repeat("\xEF\xBD\xB1", 260), 781},
      {932, OEM_NAME, std::string(260, '\xB1'), Repeat("\xEF\xBD\xB1", 259), 780},
      {932, ANSI_TEXT, "\x95\x5C\x8E\xA6", "\xE8\xA1\xA8", 6},
      {1252, ANSI_TEXT, "\xE9\xE9", "\xC3\xA9", 4},
      {POSIX_UTF8_CODE_PAGE, ANSI_TEXT, "\xF0\x9F\x98\x80", "", 4},
      {POSIX_UTF8_CODE_PAGE, ANSI_TEXT, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 5},
  };
  for (const Case& c : cases) {
    ScopedCodePage codePage(c.codePage);
    EXPECT_EQ(Convert(c), c.text) << c.codePage << " in " << c.capacity;
  }
}
