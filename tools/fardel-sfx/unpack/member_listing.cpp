// Per-member lines of extract and test (see member_listing.h). The paths
// come from the core's own: a file's output path with the target folder
// and the separator after it taken off; a folder entry's stored name
// joined as the run joins it (JoinMemberPath), which drops leading
// separators and writes each run of them as one.
#include "tools/fardel-sfx/unpack/member_listing.h"

#include <cstdio>

#include "archive/archive_state.h"
#include "archive/record_rules.h"
#include "common/controls.h"
#include "platform/posix/posix_hooks.h"
#include "tools/fardel-sfx/shared/printable_text.h"
#include "tools/fardel-sfx/unpack/console_boxes.h"

namespace {

// The verbs, right-aligned so that the paths line up.
const char CREATING[] = "   creating: ";
const char UNPACKING[] = "  unpacking: ";
const char TESTING[] = "    testing: ";
// What a test found, after the path.
const char PASSED[] = "   OK";
const char FAILED[] = "   FAILED";
const char COLLIDED[] = "   SKIPPED (its name is an earlier member's on Windows)";

MemberListing Listing = MemberListing::None;
bool Named = false;   // the current member's line is out

void PrintLine(const char* verb, const char* result) {
  std::printf("%s%s%s\n", verb, ShownMemberPath().c_str(), result);
  Named = true;
}

// The program's status line shows when a file's data begins.
void NameUnpackedFile(int item, uint32_t, uint32_t, const char* text) {
  if (item == ID_STATUS_LINE && text != nullptr && !Named) PrintLine(UNPACKING, "");
}

void ListDoneMember(MemberOutcome outcome) {
  if (Listing == MemberListing::Testing && outcome != MEMBER_KEPT) {
    PrintLine(TESTING, PASSED);
  } else if (Listing == MemberListing::Unpacking && !Named && outcome != MEMBER_KEPT) {
    PrintLine(outcome == MEMBER_FOLDER_MADE ? CREATING : UNPACKING, "");
  }
  Named = false;
}

}  // namespace

void StartMemberListing(MemberListing listing) {
  Listing = listing;
  Named = false;
  PosixSetItemMessageHandler(listing == MemberListing::Unpacking ? NameUnpackedFile : nullptr);
  MemberDoneObserver = listing == MemberListing::None ? nullptr : ListDoneMember;
}

std::string ShownMemberPath() {
  char joined[PATH_WORK_SIZE];
  const char* path = OutputPath;
  if (NameIsFolder(OutputPath)) {
    JoinMemberPath(joined, sizeof(joined));
    path = joined;
  }
  // The join may write the folder's separators either way: both are
  // compared in the host's form.
  std::string shown = HostForm(path);
  std::string folder = HostForm(UnzipFolder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (shown.compare(0, folder.size(), folder) == 0) shown.erase(0, folder.size());
  return PrintableText(shown);
}

void ListFailedMember() {
  if (Listing == MemberListing::Testing) PrintLine(TESTING, FAILED);
  Named = false;
}

void ListCollidedMember() {
  if (Listing == MemberListing::Testing) PrintLine(TESTING, COLLIDED);
  Named = false;
}
