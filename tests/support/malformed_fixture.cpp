// The malformed-file sweeps' fixture (see malformed_fixture.h).
#include "support/malformed_fixture.h"

#include <gtest/gtest.h>

#include "archive/archive_state.h"
#include "common/sfx_header.h"
#include "common/zip_format.h"
#include "support/builder_support.h"
#include "support/host_fixture.h"
#include "support/header_record.h"
#include "support/unzip_support.h"

// Builds the intact file that the sweeps damage and maps it into labelled byte ranges. The member
// list goes through the build command, and the result is then walked record by record, each record
// paired by position with the member it came from. Two versions are kept, with and without the
// header's check values, and their ranges are the same.
const char SweepPassword[] = "pw";

namespace {

// The order matters: AddRanges matches these to the walked records by index. A name ending in a
// slash is a folder.
std::vector<ZipMember> SweepMembers() {
  std::vector<ZipMember> members(5);
  members[0].name = "docs/";
  members[1].name = "docs/read.me";
  members[1].content = Bytes("stored text, kept as it is\n");
  members[2].name = "packed.txt";
  members[2].content = Pattern(1200);
  members[2].method = ZIP_METHOD_DEFLATED;
  members[3].name = "hidden/secret.txt";
  members[3].content = Pattern(700);
  members[3].method = ZIP_METHOD_DEFLATED;
  members[3].password = SweepPassword;
  members[4].name = "sealed.bin";
  members[4].content = Bytes("sealed and stored\n");
  members[4].password = SweepPassword;
  members[4].flags = ZIP_FLAG_DATA_DESCRIPTOR;
  return members;
}

const char SweepComment[] = "zip comment";
const WrappedTexts SweepTexts = {"C:\\Out", "Unpack the sweep?", "Sweep", "A file to damage"};
// --ask yes-no and --title.
constexpr uint32_t SWEEP_FLAGS = SFX_FLAG_STARTUP_QUESTION | SFX_FLAG_CUSTOM_TITLE;

void AddLocalRanges(SweepFile* sweep, const WalkedMember& member, const ZipMember& source) {
  size_t at = member.offset;
  // Data is taken to start right after the name, which holds only for local headers without an
  // extra field.
  size_t nameEnd = at + LOCAL_HEADER_SIZE + member.name.size();
  sweep->headers.push_back({at, nameEnd, "local header of " + member.name});
  sweep->localNames.push_back({at + LOCAL_HEADER_SIZE, nameEnd, "name of " + member.name});
  size_t data = nameEnd;
  // packedSize counts the encryption header too, so the end is fixed before data moves past it.
  // The 18 bytes of sealed.bin pack to 30 with the 12-byte header of classic ZIP encryption, which
  // leaves an 18-byte data range.
  size_t end = data + member.packedSize;
  if (!source.password.empty()) {
    sweep->headers.push_back({data, data + ENCRYPTION_HEADER_SIZE, "encryption header of " + member.name});
    data += ENCRYPTION_HEADER_SIZE;
  }
  // A folder has no data and gets no range, so each data range holds at least one byte to damage.
  if (end > data) sweep->data.push_back({data, end, "data of " + member.name});
  if (member.flags & ZIP_FLAG_DATA_DESCRIPTOR) {
    sweep->headers.push_back({end, end + DATA_DESCRIPTOR_SIZE, "data descriptor of " + member.name});
  }
}

void AddRanges(SweepFile* sweep, const std::vector<ZipMember>& members) {
  SfxHeaderRecord header = HeaderOf(sweep->bytes);
  sweep->headers.push_back({FAKE_STUB_HEADER_OFFSET, FAKE_STUB_HEADER_OFFSET + SFX_HEADER_SIZE, "SfxHeader"});
  sweep->headers.push_back({header.TrailerStart, header.ZipStart, "trailer"});
  WalkedZip walked = WalkZip(sweep->bytes, header.ZipStart);
  EXPECT_TRUE(walked.complete);
  EXPECT_EQ(walked.members.size(), members.size());
  // Bounded by both lists, because a failed EXPECT above does not stop the function.
  for (size_t i = 0; i < walked.members.size() && i < members.size(); ++i) {
    AddLocalRanges(sweep, walked.members[i], members[i]);
  }
  for (size_t i = 0; i < walked.centralAt.size(); ++i) {
    // A central header runs up to the next one, and the last up to the end record: headers at 500
    // and 580 with the end record at 650 give 500 to 580 and 580 to 650.
    size_t end = i + 1 < walked.centralAt.size() ? walked.centralAt[i + 1] : walked.endRecordAt;
    sweep->headers.push_back({walked.centralAt[i], end, "central header " + std::to_string(i)});
  }
  // This range takes in the ZIP comment; commentLength lets a sweep tell the two apart.
  sweep->headers.push_back({walked.endRecordAt, sweep->bytes.size(), "end record"});
  sweep->commentLength = walked.commentLength;
}

SweepFile MakeSweepFile(bool checks) {
  std::vector<ZipMember> members = SweepMembers();
  SweepFile sweep;
  sweep.bytes = WrapOnFakeStub(BuildZip(members, SweepComment), SweepTexts, SWEEP_FLAGS);
  for (const ZipMember& member : members) {
    if (member.name.back() != '/') sweep.files[member.name] = member.content;
  }
  AddRanges(&sweep, members);
  if (!checks) {
    SfxHeaderRecord header = HeaderOf(sweep.bytes);
    header.EnvelopeCrc = 0;
    header.EndRecordOffset = 0;
    PutHeaderRecord(header, sweep.bytes.data() + FAKE_STUB_HEADER_OFFSET);
  }
  return sweep;
}

}  // namespace

std::vector<uint8_t> SweepZip() { return BuildZip(SweepMembers(), SweepComment); }

std::vector<std::string> SweepBuildOptions() {
  return {"--folder", SweepTexts.folder, "--message", SweepTexts.message, "--ask", "yes-no",
          "--title",  SweepTexts.title,  "--info",    SweepTexts.info};
}

const SweepFile& BuiltSweepFile(bool checks) {
  // The first call builds both versions, whichever was asked for. The references stay good until
  // the process ends and are const, so a sweep damages a copy of bytes.
  static const SweepFile withChecks = MakeSweepFile(true);
  static const SweepFile withoutChecks = MakeSweepFile(false);
  return checks ? withChecks : withoutChecks;
}
