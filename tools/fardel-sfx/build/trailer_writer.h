// The settings trailer: the five zero-terminated texts that follow the
// stub image, checked against the capacities of the stub's buffers, and
// the form they are stored in.
//
// The texts are typed in UTF-8 on the build's side. When every one of
// them is valid UTF-8 and one at least is not plain ASCII, they are stored
// as UTF-8 and the header says so (SFX_FLAG_UTF8_TEXTS), so that they show
// as typed on any Windows. Otherwise they are stored unmarked, byte for
// byte, and the stub reads them in the ANSI code page of the system it
// runs on, as it reads the texts of files made before the flag.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct TrailerTexts {
  std::string folder;    // text 1: default target folder
  std::string message;   // text 3: start-up message
  std::string title;     // text 4: custom title
  std::string info;      // text 5: information text
};

// Capacities in stored bytes, without the terminating zero.
constexpr uint32_t TRAILER_FOLDER_CAPACITY = 260;
constexpr uint32_t TRAILER_MESSAGE_CAPACITY = 513;
constexpr uint32_t TRAILER_TITLE_CAPACITY = 64;
constexpr uint32_t TRAILER_INFO_CAPACITY = 511;

// True when the texts go marked as UTF-8 (see above). A text that is not
// valid UTF-8 beside one that is UTF-8 and not ASCII leaves all of them
// unmarked, with a warning on stderr naming it: the UTF-8 one will not
// show as typed.
bool MarkTextsAsUtf8(const TrailerTexts& texts);

// The trailer's bytes (text 2 empty); refuses a text over its capacity,
// a text with a zero byte, and a trailer over TRAILER_MAX_SIZE bytes.
std::vector<uint8_t> BuildTrailer(const TrailerTexts& texts);
