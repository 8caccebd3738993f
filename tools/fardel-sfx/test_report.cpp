// The test command's account of its runs (see test_report.h). A member's
// own failure is recognised by its stop message: the run's message for
// that failure, formatted with the member's state as the run left it, is
// exactly the text the box showed. Any other text (a record signature, a
// read error) is a stop of the walk. A CRC-32 that fails because the
// inflater turned the member's data down is named as that damage. A member whose file another member
// wrote under a name Windows takes for its own (message 43) is passed over
// unshown: the test reports such pairs by their names.
#include "tools/fardel-sfx/test_report.h"

#include <cstdio>
#include <string>

#include "archive/archive_state.h"
#include "common/crc32.h"
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/text.h"
#include "tools/fardel-sfx/console_boxes.h"
#include "tools/fardel-sfx/printable_text.h"

namespace {

std::string StopText;        // the last stop box of the current run; empty when none
uint32_t FailedMembers = 0;
uint32_t UncountedMembers = 0;   // failed before the run counted them
uint32_t CollidedMembers = 0;    // passed over: their name is another member's on Windows

// The message number's text with the member's values, as the run formats it.
std::string RunMessage(int number) {
  char text[MESSAGE_BUFFER_SIZE];
  if (number == MSG_BAD_CRC) {
    FormatText(text, sizeof(text), GetMessageText(number), CurrentFileName, RunningCrc, CurrentLocalHeader.Crc32);
  } else if (number == MSG_SAME_FILE) {
    FormatText(text, sizeof(text), GetMessageText(number), CurrentFileName);
  } else {
    FormatText(text, sizeof(text), GetMessageText(number));
  }
  return text;
}

// The member's name as it unpacks: its output path without the target
// folder in front.
std::string MemberName() {
  const char* name = OutputPath;
  uint32_t folder = TextLength(UnzipFolder);
  if (StartsWith(OutputPath, UnzipFolder, folder) && OutputPath[folder] == '\\') name += folder + 1;
  return PrintableText(HostForm(name));
}

// The failures that belong to the member alone; the member's data is then
// passed over as if it had been unpacked.
const int MEMBER_FAILURES[] = {MSG_BAD_CRC, MSG_UNSUPPORTED_METHOD, MSG_WRONG_PASSWORD, MSG_NO_PASSWORD};

}  // namespace

void StartTestReport() {
  StopText.clear();
  FailedMembers = UncountedMembers = CollidedMembers = 0;
}

void RecordStopBox(const char* text) { StopText = text; }

bool ReportMemberFailure() {
  std::string stop = StopText;
  StopText.clear();
  std::fflush(stdout);
  if (stop == RunMessage(MSG_SAME_FILE)) {
    ++CollidedMembers;
    return true;
  }
  for (int number : MEMBER_FAILURES) {
    if (stop != RunMessage(number)) continue;
    ++FailedMembers;
    if (number == MSG_BAD_CRC && MemberDeflateInvalid) {
      std::fprintf(stderr, "fardel-sfx: %s: invalid deflate data\n", MemberName().c_str());
    } else if (number == MSG_BAD_CRC) {
      std::fprintf(stderr, "fardel-sfx: %s: bad CRC-32 (stored %08x, computed %08x)\n", MemberName().c_str(),
                   CurrentLocalHeader.Crc32, RunningCrc);
    } else {
      ++UncountedMembers;
      std::fprintf(stderr, "fardel-sfx: %s: %s\n", MemberName().c_str(), ShownProgramText(stop.c_str()).c_str());
    }
    return true;
  }
  if (!stop.empty()) std::fprintf(stderr, "fardel-sfx: %s\n", ShownProgramText(stop.c_str()).c_str());
  return false;
}

bool StopsAtInvalidDeflateData(const char* text) {
  return MemberDeflateInvalid && text == RunMessage(MSG_BAD_CRC);
}

std::string InvalidDeflateDataText() {
  return std::string("ZIP damaged: file ") + CurrentFileName + ": invalid deflate data.  Possible cause: file transfer error.";
}

uint32_t FailedMemberCount() { return FailedMembers; }

uint32_t TestedMemberCount() { return FileCount + UncountedMembers; }

uint32_t CollidedMemberCount() { return CollidedMembers; }
