// One unpacking run: the ZIP records are read in the order they lie in the
// file, from the first to the end of central directory record (or, for a
// disk-spanned set, to the first central directory header), and every
// member is unpacked from its local file header as the walk meets it. The
// central directory is never used to find members, so a spanned set is
// read in one forward pass from the first disk to the last.
//
// After each member the walk goes on exactly at the end of its compressed
// size, whatever its data held: a deflate stream that ends early, a member
// passed over, a folder's empty stream. Nothing inside a member's data is
// ever read as a record, so no member can hide inside another.
//
// Everything that goes wrong ends the run through the run's own recovery
// point; the run's result is that point's code. The grammar's decisions
// (which record a signature starts, what a local header may hold) are in
// record_rules.h; here the walk reads and acts on them.
#include "archive/archive_state.h"
#include "archive/record_rules.h"
#include "archive/written_files.h"
#include "common/byte_order.h"
#include "common/message_numbers.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "common/text.h"

// Passes over count bytes of the open volume file. The seek only ever goes
// forward, also for counts beyond the reach of one signed seek.
static void SkipForward(uint32_t count) {
  constexpr uint32_t LONGEST_SEEK = 0x7FFFFFFF;
  while (count != 0) {
    uint32_t step = count < LONGEST_SEEK ? count : LONGEST_SEEK;
    PlatformSeek(ArchiveFile, static_cast<int32_t>(step), SEEK_FROM_CURRENT);
    count -= step;
  }
}

// A failed read of a record part on the next volume has the code just
// below the part's own.
static_assert(READ_ERROR_SIGNATURE_NEXT_VOLUME == READ_ERROR_SIGNATURE - 1 &&
                  READ_ERROR_LOCAL_HEADER_NEXT_VOLUME == READ_ERROR_LOCAL_HEADER - 1,
              "each next-volume code lies just below its part's code");

// A record part that may begin on the next disk of a spanned set: a short
// read moves on to the next volume and reads the part again from its start.
static void ReadAcrossVolumes(void* buffer, uint32_t size, int code) {
  if (ReadArchive(buffer, size)) return;
  if (!SpannedArchive) ReportReadError(code);
  SwitchToNextVolume();
  ReadArchiveOrReport(buffer, size, code - 1);
}

// The first record: a spanned set starts on volume 1, whose file is a plain
// ZIP file unless the volumes are programs like this one.
static void PositionAtFirstRecord() {
  if (SpannedArchive) {
    bool exeVolumes = ExeVolumes != 0;
    SwitchVolume(1, exeVolumes);
    if (!exeVolumes) return;
  }
  if (!SeekArchive(SfxHeader.ZipStart)) FatalMessage(MSG_SEEK_ERROR);
}

// One run under the run's own recovery point. It starts at the first
// record, or, resuming, goes on after the member the last run ended in. The
// hourglass is up before the point is established, so an unwinding comes
// back to it already shown.
static int RunWalk(bool resume) {
  UnzipRunning = 1;
  PlatformSetCursor(WaitCursor);
  RecoveryContext context;
  int code = ESTABLISH_RECOVERY_POINT(context);
  if (code == RUN_COMPLETED) {
    if (resume) {
      FinishMember();
    } else {
      PositionAtFirstRecord();
    }
    WalkRecords();
  } else {
    CloseFileIfOpen(&OutputFile);
  }
  LeaveRecoveryPoint(&context);
  PlatformSetCursor(ArrowCursor);
  UnzipRunning = 0;
  return code;
}

// A fresh run knows of no file written before it.
int UnzipArchive() {
  ForgetWrittenFiles();
  return RunWalk(false);
}

int ResumeUnzipArchive() { return RunWalk(true); }

// The message of each fault, in the order of RecordFault. What only a
// damaged archive holds is an invalid header.
static const uint8_t RecordFaultMessages[] = {
    0,                         // RECORD_SOUND: nothing to show
    MSG_NAME_TOO_LONG,         // RECORD_NAME_TOO_LONG
    MSG_ZIP64_UNSUPPORTED,     // RECORD_ZIP64
    MSG_INVALID_HEADER,        // RECORD_FOLDER_WITH_DATA
    MSG_UNSUPPORTED_METHOD,    // RECORD_UNSUPPORTED_METHOD
};
static_assert(sizeof(RecordFaultMessages) == RECORD_FAULT_COUNT, "one message for every fault");

void RefuseRecord(RecordFault fault) {
  if (fault != RECORD_SOUND) FatalMessage(RecordFaultMessages[fault]);
}

void WalkRecords() {
  for (;;) {
    uint8_t signature[ZIP_SIGNATURE_SIZE];
    ReadAcrossVolumes(signature, ZIP_SIGNATURE_SIZE, READ_ERROR_SIGNATURE);
    WalkStep step = WalkStepAt(signature, SpannedArchive != 0);
    if (step == STEP_LOCAL_HEADER) {
      ProcessLocalHeader();
    } else if (step == STEP_CENTRAL_HEADER) {
      SkipCentralEntry();
    } else if (step == STEP_END_RECORD) {
      ReadEndRecord();
      return;
    } else if (step == STEP_DIRECTORY_REACHED) {
      return;
    } else if (step != STEP_PASS_SIGNATURE) {
      FatalMessage(MSG_INVALID_HEADER);   // no signature, or spanning in an archive not spanned
    }
  }
}

// The name of a local or central header, refused when too long, into
// OutputPath.
static void ReadRecordName(uint32_t length) {
  RefuseRecord(CheckNameLength(length));
  ReadEntryName(length, OutputPath);
}

// True when the extra field, length bytes at the file position, holds a
// ZIP64 block. Only the 4-byte head of each block is read, the rest passed
// over, so no field is too long to look through.
static bool ExtraHoldsZip64(uint32_t length) {
  while (length >= EXTRA_BLOCK_HEADER_SIZE) {
    uint8_t head[EXTRA_BLOCK_HEADER_SIZE];
    if (!ReadArchive(head, sizeof(head))) return false;
    uint32_t pass;
    if (ExtraBlockIsZip64(head, &length, &pass)) return true;
    SkipForward(pass);
  }
  SkipForward(length);
  return false;
}

// A ZIP64 member (a size field of 0xFFFFFFFF and a ZIP64 block in the extra
// field) has its real sizes only in that block: it can be neither unpacked
// nor passed over, so the run ends before anything is made for it. A size
// of 0xFFFFFFFF without the block is a member of exactly 4 GiB - 1 bytes,
// and its extra field, like any other, is passed over unread.
static void PassExtraField() {
  uint32_t length = CurrentLocalHeader.ExtraLength;
  if (!SizesMarkZip64(CurrentLocalHeader)) {
    SkipForward(length);
  } else if (ExtraHoldsZip64(length)) {
    RefuseRecord(RECORD_ZIP64);
  }
}

// Member names are stored in the OEM code page unless flagged as UTF-8;
// both become the UTF-8 the program works in before anything is made of
// them, so that a separator or reserved character is only ever what it is
// (the second byte of a double-byte character can be 0x5C, "\\"). A name
// flagged as UTF-8 is taken exactly as stored, whatever the system's code
// page; one that is not valid UTF-8 ends the run before anything is
// created for it. CurrentFileName names the member from here on.
static void ConvertNameCodePage() {
  if (CurrentLocalHeader.Flags & ZIP_FLAG_UTF8_NAME) {
    CopyText(CurrentFileName, OutputPath, OUTPUT_PATH_SIZE);
    if (!PlatformIsUtf8(OutputPath)) ReportMemberFault(MSG_UNUSABLE_NAME);
  } else {
    PlatformOemNameToText(OutputPath, CurrentFileName, OUTPUT_PATH_SIZE);
    CopyText(OutputPath, CurrentFileName, OUTPUT_PATH_SIZE);
  }
}

#if !defined(_WIN32)
void (*MemberDoneObserver)(MemberOutcome outcome) = nullptr;
#endif

// What became of the member, for the host's observer; nothing in the stub.
static void TellMemberDone(MemberOutcome outcome) {
#if !defined(_WIN32)
  if (MemberDoneObserver != nullptr) MemberDoneObserver(outcome);
#else
  (void)outcome;
#endif
}

// A folder entry has no data to unpack; a damaged one is refused before
// any folder is made.
static void ProcessFolderEntry() {
  RefuseRecord(CheckFolderEntry(CurrentLocalHeader));
  CreateOutputFolders();
  TellMemberDone(MEMBER_FOLDER_MADE);
}

// A member passed over at the overwrite question leaves all its data to
// SkipMemberData, its encryption header included.
static void ProcessFileEntry() {
  JoinOutputPath();
  CreateOutputFolders();
  if (CheckExistingFile() && !ConfirmOverwrite()) {
    TellMemberDone(MEMBER_KEPT);
    return;
  }
  if (EntryEncrypted && !CheckEncryptionHeader()) {
    FatalMessage(Password != nullptr ? MSG_WRONG_PASSWORD : MSG_NO_PASSWORD);
  }
  ExtractEntry();
  TellMemberDone(MEMBER_UNPACKED);
}

// Passes over the rest of the member's data: its remaining compressed
// size, all of it for a folder or a member passed over, what a deflate
// stream that ended early left unread. Bytes still in the input buffer
// lie behind the file position; they are never used, since a member's
// data starts with an empty buffer (ExtractEntry). On a spanned set the
// rest may go on on the next disks, so it is read through as member data
// is read; elsewhere one forward seek passes it.
static void SkipMemberData() {
  if (SpannedArchive) {
    while (RefillInput() != 0) {
    }
  } else {
    SkipForward(CurrentLocalHeader.CompressedSize);
  }
  CurrentLocalHeader.CompressedSize = 0;
}

void ProcessLocalHeader() {
  ReadAcrossVolumes(&CurrentLocalHeader, sizeof(CurrentLocalHeader), READ_ERROR_LOCAL_HEADER);
  EntryEncrypted = (CurrentLocalHeader.Flags & ZIP_FLAG_ENCRYPTED) ? 1 : 0;
  DataDescriptorFlag = (CurrentLocalHeader.Flags & ZIP_FLAG_DATA_DESCRIPTOR) ? 1 : 0;
  ReadRecordName(CurrentLocalHeader.NameLength);
  PassExtraField();
  bool folder = NameIsFolder(OutputPath);
  bool holdsZero = TextLength(OutputPath) != CurrentLocalHeader.NameLength;
  ConvertNameCodePage();
  // A zero byte would cut the name short: the file would be made under
  // another member's name.
  if (holdsZero) ReportMemberFault(MSG_NAME_NOT_ALLOWED);
  if (folder) {
    ProcessFolderEntry();
  } else {
    ProcessFileEntry();
  }
  FinishMember();
}

void FinishMember() {
  SkipMemberData();
  SkipForward(DescriptorSize(CurrentLocalHeader));
}

// The central directory's names are read past unused: nothing is created
// from them, so neither their encoding nor their code page is checked.
void SkipCentralEntry() {
  uint8_t record[CENTRAL_HEADER_SIZE];
  ReadArchiveOrReport(record, sizeof(record), READ_ERROR_CENTRAL_HEADER);
  ReadRecordName(GetLe16(record + CENTRAL_NAME_LENGTH_OFFSET));
  // The extra field and the comment follow the name: one seek passes both.
  SkipForward(CentralFieldsAfterName(record));
}

void ReadEndRecord() {
  uint8_t record[END_RECORD_SIZE];
  ReadArchiveOrReport(record, sizeof(record), READ_ERROR_END_RECORD);
  SkipForward(GetLe16(record + END_COMMENT_LENGTH_OFFSET));
}
