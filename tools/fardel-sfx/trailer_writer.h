// The settings trailer: the five zero-terminated texts that follow the
// stub image, checked against the capacities of the stub's buffers.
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

// Capacities in characters, without the terminating zero.
constexpr uint32_t TRAILER_FOLDER_CAPACITY = 260;
constexpr uint32_t TRAILER_MESSAGE_CAPACITY = 513;
constexpr uint32_t TRAILER_TITLE_CAPACITY = 64;
constexpr uint32_t TRAILER_INFO_CAPACITY = 511;

// The trailer's bytes (text 2 empty); refuses a text over its capacity,
// a text with a zero byte, and a trailer over TRAILER_MAX_SIZE bytes.
std::vector<uint8_t> BuildTrailer(const TrailerTexts& texts);
