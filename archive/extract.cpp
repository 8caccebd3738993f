// Entry extraction: one member becomes one file. The member's data comes
// through the archive input, is copied (stored) or inflated (deflated) into
// the output staging, and leaves through it in 2048-byte writes; the last
// partial block is written here. The file gets the member's time, and the
// CRC-32 of what was written is compared with the local header's.
#include "archive/archive_state.h"
#include "archive/written_files.h"
#include "common/crc32.h"
#include "common/message_numbers.h"
#include "common/recovery.h"
#include "common/text.h"
#include "inflate/inflate_state.h"

// OutputFile is 0 (closed) until the file exists. CurrentFileName holds
// the output path since the check of what stands there (CheckExistingFile).
void CreateOutputFile() {
  FileHandle file = PlatformCreate(CurrentFileName);
  if (file == FILE_ERROR) ReportMemberFault(MSG_CANT_CREATE_FILE);
  OutputFile = file;
  RememberWritten(OutputKey);
}

void SetOutputFileTime() {
  PlatformSetFileTime(OutputFile, CurrentLocalHeader.ModDate, CurrentLocalHeader.ModTime);
}

// Stored data moves in runs: each as long as both the input block and the
// room left in the staging block allow. The reads, writes and flushes come
// where a byte-by-byte copy would have them: a full staging block is
// flushed before the input is refilled for the next byte.
static void CopyStoredData() {
  for (;;) {
    int32_t available = InputAvailable;
    if (available == 0 && (available = RefillInput()) == 0) return;
    int32_t room = static_cast<int32_t>(IO_BLOCK_SIZE) - StagedCount;
    int32_t run = available < room ? available : room;
    __builtin_memcpy(OutputCursor, InputCursor, static_cast<uint32_t>(run));
    OutputCursor += run;
    InputCursor += run;
    InputAvailable = available - run;
    StagedCount += run;
    if (run == room) FlushStaging();
  }
}

#if !defined(_WIN32)
bool MemberDeflateInvalid = false;
#endif

// A damaged deflate stream ends the member's data where the inflater turned
// it down; the run shows it as a CRC mismatch. Only the host keeps the
// inflater's verdict (archive_state.h).
static void UnpackData() {
  switch (CurrentLocalHeader.Method) {
    case ZIP_METHOD_STORED:
      ShowUnzippingStatus();
      CopyStoredData();
      break;
    case ZIP_METHOD_DEFLATED:
      ShowUnzippingStatus();
#if defined(_WIN32)
      Inflate();
#else
      MemberDeflateInvalid = Inflate() != INFLATE_OK;
#endif
      break;
    default:
      RefuseRecord(CheckMethod(CurrentLocalHeader.Method));
  }
}

// The last, partial block of the member; it is not counted as progress.
static void WriteLastBlock() {
  if (StagedCount > 0) WriteStaged();
}

// What the platform still holds of the member's bytes reaches the file
// before its time is set; a failure there is a failed write of the member.
static void FinishWrites() {
  if (!PlatformFlushFile(OutputFile)) ReportMemberFault(MSG_WRITE_ERROR);
}

static void CheckMemberCrc() {
  RunningCrc = CRC32_PRESET - RunningCrc;
  if (RunningCrc != CurrentLocalHeader.Crc32) {
    FatalMessage(MSG_BAD_CRC, CurrentFileName, RunningCrc, CurrentLocalHeader.Crc32);
  }
}

void ExtractEntry() {
  BeginMemberData();
#if !defined(_WIN32)
  MemberDeflateInvalid = false;
#endif
  CreateOutputFile();
  if (CurrentLocalHeader.CompressedSize != 0) UnpackData();
  FileCount += 1;
  WriteLastBlock();
  FinishWrites();
  SetOutputFileTime();
  CloseFileIfOpen(&OutputFile);
  CheckMemberCrc();
}
