// The test command's account of its runs (see test_report.h). A member's
// own failure is recognised by the number of its stop message (the core's
// record of the box, console_boxes.h); any other stop (a record
// signature, a read error) is a stop of the walk. A CRC-32 that fails
// because the inflater turned the member's data down is named as that
// damage. A member whose file another member wrote under a name Windows
// takes for its own (message 43) is passed over unshown: the test reports
// such pairs by their names.
#include "tools/fardel-sfx/unpack/test_report.h"

#include <cstdio>
#include <string>

#include "archive/archive_state.h"
#include "common/message_numbers.h"
#include "tools/fardel-sfx/unpack/console_boxes.h"
#include "tools/fardel-sfx/unpack/member_listing.h"

namespace {

ProgramBox StopBox;          // the last stop box of the current run
bool Stopped = false;        // the current run showed one
uint32_t FailedMembers = 0;
uint32_t UncountedMembers = 0;   // failed before the run counted them
uint32_t CollidedMembers = 0;    // passed over: their name is another member's on Windows

// The failures that belong to the member alone; the member's data is then
// passed over as if it had been unpacked.
const int MEMBER_FAILURES[] = {MSG_BAD_CRC, MSG_UNSUPPORTED_METHOD, MSG_WRONG_PASSWORD, MSG_NO_PASSWORD};

}  // namespace

void StartTestReport() {
  Stopped = false;
  FailedMembers = UncountedMembers = CollidedMembers = 0;
}

void RecordStopBox(const ProgramBox& box) {
  StopBox = box;
  Stopped = true;
}

bool ReportMemberFailure() {
  bool stopped = Stopped;
  Stopped = false;
  std::fflush(stdout);
  if (!stopped) return false;
  int stop = StopBox.message.number;
  if (stop == MSG_SAME_FILE) {
    ++CollidedMembers;
    ListCollidedMember();
    return true;
  }
  for (int number : MEMBER_FAILURES) {
    if (stop != number) continue;
    ++FailedMembers;
    ListFailedMember();
    std::fflush(stdout);
    if (number == MSG_BAD_CRC && MemberDeflateInvalid) {
      std::fprintf(stderr, "fardel-sfx: %s: invalid deflate data\n", ShownMemberPath().c_str());
    } else if (number == MSG_BAD_CRC) {
      // Its arguments: the file's name, the CRC-32 computed, the one stored.
      const FormatArgument* crcs = StopBox.message.format.arguments;
      std::fprintf(stderr, "fardel-sfx: %s: bad CRC-32 (stored %08x, computed %08x)\n", ShownMemberPath().c_str(),
                   crcs[2].value, crcs[1].value);
    } else {
      ++UncountedMembers;
      std::fprintf(stderr, "fardel-sfx: %s: %s\n", ShownMemberPath().c_str(), ShownProgramLine(StopBox).c_str());
    }
    return true;
  }
  std::fprintf(stderr, "%s\n", ProgramStopLine(StopBox).c_str());
  return false;
}

bool StopsAtInvalidDeflateData(const ProgramBox& box) {
  return MemberDeflateInvalid && box.message.number == MSG_BAD_CRC;
}

std::string InvalidDeflateDataText() {
  return std::string("ZIP damaged: file ") + CurrentFileName + ": invalid deflate data.  Possible cause: file transfer error.";
}

uint32_t FailedMemberCount() { return FailedMembers; }

uint32_t TestedMemberCount() { return FileCount + UncountedMembers; }

uint32_t CollidedMemberCount() { return CollidedMembers; }
