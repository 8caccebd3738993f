// The bounded formatter and text copies: the conversions the messages use,
// rendered as wsprintfA renders them, and cut (never overrun) at the
// capacity given; a UTF-8 text is cut before the character the cut falls
// in, and keeps every character when it fits or the cut falls between two.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "common/text.h"

// Compares formatted text and returned lengths with fixed strings, and fills buffers with '#' so
// that a write beyond the given capacity shows. Capacities count the terminating zero, returned
// lengths do not. The copy test carries one buffer through its steps, so each append starts from
// the text the step before it left.
TEST(FormatText, Conversions) {
  char out[100];
  struct Case {
    std::string expected;
    uint32_t length;
  };
  FormatText(out, sizeof(out), "%d file(s) unzipped successfully", 17);
  EXPECT_STREQ(out, "17 file(s) unzipped successfully");
  FormatText(out, sizeof(out), "Bad CRC %08lx (should be %08lx).", 0x1234abcdu, 0xffu);
  EXPECT_STREQ(out, "Bad CRC 1234abcd (should be 000000ff).");
  FormatText(out, sizeof(out), "%d %d %u", -5, 0, 4294967295u);
  EXPECT_STREQ(out, "-5 0 4294967295");
  FormatText(out, sizeof(out), "Drive %s is not %c%%", "Q", 'x');
  EXPECT_STREQ(out, "Drive Q is not x%");
  // The minus is no flag here: the percent sign is dropped, -3s comes out as plain text and "ab"
  // is not shown.
  FormatText(out, sizeof(out), "[%5d][%-3s]", 42, "ab");
  EXPECT_STREQ(out, "[   42][-3s]");
  // The sign counts towards the width, so -42 in five places is -0042; -1234 is wider than three
  // and stays whole.
  FormatText(out, sizeof(out), "[%05d][%5d][%3d][%x]", -42, -42, -1234, 0xbeefu);
  EXPECT_STREQ(out, "[-0042][  -42][-1234][beef]");
  // A width of 20 gives a field of only 15 characters, with spaces or zeros alike.
  FormatText(out, sizeof(out), "[%20d][%020x]", -7, 1u);
  EXPECT_STREQ(out, "[             -7][000000000000001]");
  // A conversion cut off by the end of the format shows nothing.
  EXPECT_EQ(FormatText(out, sizeof(out), "100%"), 3u);
  EXPECT_STREQ(out, "100");
  EXPECT_EQ(FormatText(out, sizeof(out), "at %05"), 3u);
  EXPECT_STREQ(out, "at ");
}

TEST(FormatText, NeverWritesPastCapacity) {
  char out[16];
  for (uint32_t capacity = 0; capacity <= 12; ++capacity) {
    memset(out, '#', sizeof(out));
    uint32_t length = FormatText(out, capacity, "Unzipping %s", "a-very-long-name.txt");
    for (uint32_t i = capacity; i < sizeof(out); ++i) EXPECT_EQ(out[i], '#') << capacity;
    // Without room for a terminator there is no text to compare, and capacity - 1 would wrap
    // round.
    if (capacity == 0) continue;
    EXPECT_EQ(length, capacity - 1);
    EXPECT_EQ(out[capacity - 1], 0);
    EXPECT_EQ(std::string(out), std::string("Unzipping a-very-long-name.txt").substr(0, capacity - 1));
  }
}

TEST(FormatText, CutsBeforeTheCharacterTheCutFallsIn) {
  const std::string e = "\xC3\xA9";             // two bytes
  const std::string euro = "\xE2\x82\xAC";     // three
  const std::string smile = "\xF0\x9F\x98\x80";  // four
  struct Case {
    std::string text;
    uint32_t capacity;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {e, 3, e},                          // fits exactly
      {"a" + e, 4, "a" + e},              // fits exactly after ASCII
      {e + e, 3, e},                      // the cut falls between the two
      {e + e, 4, e},                      // inside the second
      {e + e, 2, ""},                     // inside the first
      {"a" + euro, 2, "a"},
      {"a" + euro, 3, "a"},
      {"a" + euro, 4, "a"},
      {"a" + euro, 5, "a" + euro},
      {"xyz" + smile, 5, "xyz"},
      {"xyz" + smile, 7, "xyz"},
      {"xyz" + smile, 8, "xyz" + smile},
      {e + "ab", 4, e + "a"},             // a cut in ASCII after a character
      // Bytes that are no character are kept as far as they fit.
      {"ab\x80\x80", 4, "ab\x80"},
      {"\x80\x80\x80", 3, "\x80\x80"},
  };
  for (const Case& c : cases) {
    char out[16];
    memset(out, '#', sizeof(out));
    uint32_t length = FormatText(out, c.capacity, "%s", c.text.c_str());
    EXPECT_EQ(std::string(out), c.shown) << c.text << " in " << c.capacity;
    EXPECT_EQ(length, c.shown.size());
    for (uint32_t i = c.capacity; i < sizeof(out); ++i) EXPECT_EQ(out[i], '#') << c.capacity;
  }
  // The literal text of the format is cut the same way.
  char out[8];
  EXPECT_EQ(FormatText(out, 5, ("ab" + euro + "%d").c_str(), 7), 2u);
  EXPECT_STREQ(out, "ab");
}

TEST(TextCopies, AreBounded) {
  char out[8];
  memset(out, '#', sizeof(out));
  EXPECT_EQ(CopyText(out, "abcdefghij", 5), 4u);
  EXPECT_STREQ(out, "abcd");
  EXPECT_EQ(out[5], '#');
  // The capacity covers the text already there: 4 characters, 2 of "xyz" and the zero make 7.
  EXPECT_EQ(AppendText(out, "xyz", 7), 6u);
  EXPECT_STREQ(out, "abcdxy");
  EXPECT_EQ(AppendText(out, "more", 7), 6u);
  EXPECT_EQ(CompareText("abc", "abc"), 0);
  EXPECT_LT(CompareText("abc", "abd"), 0);
}
