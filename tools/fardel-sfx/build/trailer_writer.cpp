// Laying out the settings trailer. The stub copies each text into a fixed
// buffer, so the builder refuses texts whose stored bytes would not fit
// there.
#include "tools/fardel-sfx/build/trailer_writer.h"

#include <cstdio>

#include "common/process_state.h"
#include "common/sfx_header.h"
#include "tools/fardel-sfx/shared/member_names.h"
#include "tools/fardel-sfx/shared/refuse.h"

// Checks four texts and lays them out, with an empty one in second place, as zero-terminated
// strings one after another. Nothing but the order and the zeros tells the texts apart, so each of
// the five must be written even when empty. MarkTextsAsUtf8 decides separately how the same bytes
// are to be read and changes none of them. These assertions tie the capacities checked here to the
// limits of the stub's buffers.
static_assert(TRAILER_FOLDER_CAPACITY == FOLDER_STORED_MAX, "folder fits UnzipFolder");
static_assert(TRAILER_MESSAGE_CAPACITY == STARTUP_MESSAGE_STORED_MAX, "message fits StartupMessage");
static_assert(TRAILER_TITLE_CAPACITY == CUSTOM_TITLE_STORED_MAX, "title fits CustomTitle");
static_assert(TRAILER_INFO_CAPACITY == INFO_TEXT_STORED_MAX, "info fits InfoText");

namespace {

struct NamedText {
  const char* option;
  const std::string& text;
};

void AppendText(std::vector<uint8_t>& trailer, const std::string& text, const char* what,
                uint32_t capacity) {
  // A zero inside a text would end it early, and the rest would be read as the next text.
  if (text.find('\0') != std::string::npos) Refuse(EXIT_USAGE, std::string(what) + " holds a zero byte");
  // The capacity leaves out the terminator: a title of 64 bytes passes and takes 65 in the
  // trailer, one of 65 is refused.
  if (text.size() > capacity) {
    Refuse(EXIT_USAGE, std::string(what) + " is " + std::to_string(text.size()) +
                           " bytes, at most " + std::to_string(capacity) + " fit");
  }
  trailer.insert(trailer.end(), text.begin(), text.end());
  trailer.push_back(0);
}

}  // namespace

bool MarkTextsAsUtf8(const TrailerTexts& texts) {
  const NamedText named[] = {
      {"--folder", texts.folder}, {"--message", texts.message}, {"--title", texts.title}, {"--info", texts.info}};
  bool wide = false;
  const char* notUtf8 = nullptr;
  for (const NamedText& text : named) {
    if (!IsUtf8Name(text.text)) {
      // Keeps the first such option only, so the warning names one text even when several are not
      // UTF-8.
      if (notUtf8 == nullptr) notUtf8 = text.option;
    } else if (!IsAsciiName(text.text)) {
      wide = true;
    }
  }
  if (wide && notUtf8 != nullptr) {
    std::fprintf(stderr,
                 "fardel-sfx: warning: %s is not valid UTF-8: the texts are stored unmarked, in the code page of "
                 "the Windows that runs the file\n",
                 notUtf8);
  }
  // Plain ASCII alone gives false without a warning, since its bytes read the same either way.
  return wide && notUtf8 == nullptr;
}

std::vector<uint8_t> BuildTrailer(const TrailerTexts& texts) {
  std::vector<uint8_t> trailer;
  AppendText(trailer, texts.folder, "folder", TRAILER_FOLDER_CAPACITY);
  // Capacity 0 lets only the empty text through; its lone zero keeps the message in third place.
  AppendText(trailer, "", "reserved text", 0);
  AppendText(trailer, texts.message, "message", TRAILER_MESSAGE_CAPACITY);
  AppendText(trailer, texts.title, "title", TRAILER_TITLE_CAPACITY);
  AppendText(trailer, texts.info, "info text", TRAILER_INFO_CAPACITY);
  static_assert(TRAILER_TEXT_COUNT == 5, "five texts are written");
  if (trailer.size() > TRAILER_MAX_SIZE) {
    Refuse(EXIT_USAGE, "trailer is " + std::to_string(trailer.size()) + " bytes, at most " +
                           std::to_string(TRAILER_MAX_SIZE) + " fit");
  }
  return trailer;
}
