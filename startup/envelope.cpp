// Opening the envelope at start-up.
//
// The file is the stub image, the settings trailer and the ZIP data, back
// to back; the header inside the image says where each region starts. The
// program checks the CRC-32 of image and trailer against the header (or,
// for a file that is signed after building, of everything from the image's
// section table on, so that the signature may change the PE headers), reads
// the trailer's five texts into their buffers and makes sure the ZIP end
// record is where the header says. What each check requires is in
// envelope_rules.h; here the program reads its own file and gives up at the
// first fault, the ones before the message table exists with the fixed
// header-corrupt text.
#include "startup/envelope.h"

#include "archive/archive_state.h"
#include "common/crc32.h"
#include "common/message_numbers.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "common/text.h"
#include "common/zip_format.h"
#include "inflate/inflate_state.h"
#include "startup/envelope_rules.h"
#include "startup/io_buffers.h"
#include "startup/message_table.h"

// Gives up at a fault of the image or the trailer with the fixed
// header-corrupt text (the message table may not exist yet); returns for
// ENVELOPE_SOUND. A missing end record has a message of its own.
static void RefuseEnvelope(EnvelopeFault fault) {
  if (fault != ENVELOPE_SOUND) ReportHeaderCorrupt();
}

static bool FindMarker(const uint8_t* block, uint32_t length, const uint8_t* marker,
                       uint32_t* position) {
  for (uint32_t p = 0; p + SFX_MARKER_SIZE <= length; ++p) {
    if (SameBytes(block + p, marker, SFX_MARKER_SIZE)) {
      *position = p;
      return true;
    }
  }
  return false;
}

// The covered bytes in block hold the marker, and their CRC-32 with the
// header's CRC field as zeros is the expected one.
static EnvelopeFault CheckCoveredBytes(uint8_t* block, uint32_t length, uint32_t expected,
                                       const uint8_t* marker) {
  uint32_t position;
  if (!FindMarker(block, length, marker, &position)) return ENVELOPE_MARKER_UNCOVERED;
  ClearCrcField(block, 0, length, position + SFX_CRC_FIELD_OFFSET);
  uint32_t start;
  EnvelopeFault fault = FindCoveredStart(SfxHeader.Flags, block, length, &start);
  if (fault != ENVELOPE_SOUND) return fault;
  RunningCrc = CRC32_PRESET;
  Crc32Update(block + start, length - start);
  return CompareEnvelopeCrc(CRC32_PRESET - RunningCrc, expected);
}

// The file reaches the end of the covered region: its last byte can be
// read. Checked before the block is allocated, so that a header whose
// ZipStart lies far past the file's end asks for no memory.
static bool FileHoldsCoveredRegion(uint32_t length) {
  uint8_t byte;
  return ReadArchiveAt(length - 1, &byte, 1);
}

// The block is released before a failure is reported, so that a front end
// that opens file after file in one process does not keep it.
void VerifyEnvelopeCrc(uint32_t length, uint32_t expected, const uint8_t* marker) {
  RefuseEnvelope(CheckCoveredLength(length, length != 0 && FileHoldsCoveredRegion(length)));
  uint8_t* block = static_cast<uint8_t*>(PlatformGlobalAllocMovable(length));
  if (block == nullptr) ReportHeaderCorrupt();
  bool read = ReadArchiveAt(0, block, length);
  EnvelopeFault fault = read ? CheckCoveredBytes(block, length, expected, marker) : ENVELOPE_COVERED_PAST_END;
  PlatformGlobalFree(block);
  RefuseEnvelope(fault);
}

// A text of the trailer into its buffer in UTF-8: as stored when the
// builder marked the texts as UTF-8, else from the ANSI code page of this
// system, as files made without the mark were meant to be read.
static void TakeTrailerText(char* buffer, const char* stored, uint32_t capacity, uint32_t flags) {
  if (flags & SFX_FLAG_UTF8_TEXTS) {
    CopyText(buffer, stored, capacity);
  } else {
    PlatformAnsiToText(stored, buffer, capacity);
  }
}

void ReadTrailer(uint32_t flags) {
  uint32_t trailerStart = SfxHeader.TrailerStart;
  if (trailerStart == 0) return;
  uint32_t zipStart = SfxHeader.ZipStart;
  RefuseEnvelope(CheckTrailerBounds(trailerStart, zipStart));
  uint32_t length = zipStart - trailerStart;
  char scratch[TRAILER_MAX_SIZE];
  if (!ReadArchiveAt(trailerStart, scratch, length)) ReportHeaderCorrupt();
  TrailerSplit split;
  RefuseEnvelope(SplitTrailer(scratch, length, flags, &split));
  const char* folder = split.texts[0];
  const char* message = split.texts[2];
  const char* title = split.texts[TRAILER_TITLE_INDEX];
  const char* info = split.texts[4];

  TakeTrailerText(UnzipFolder, folder, FOLDER_CAPACITY, flags);
  StartupMessage = nullptr;
  if (message[0] != 0) {
    StartupMessage = static_cast<char*>(AllocateStartupBlock(STARTUP_MESSAGE_SIZE));
    TakeTrailerText(StartupMessage, message, STARTUP_MESSAGE_SIZE, flags);
  }
  if (flags & SFX_FLAG_CUSTOM_TITLE) TakeTrailerText(CustomTitle, title, CUSTOM_TITLE_SIZE, flags);
  TakeTrailerText(InfoText, info, INFO_TEXT_SIZE, flags);
}

// Not spanned: the four bytes at EndRecordOffset must be the end record's
// signature, or the file has been cut short or changed.
static void CheckEndRecord(uint32_t offset) {
  uint8_t signature[ZIP_SIGNATURE_SIZE];
  if (!ReadArchiveAt(offset, signature, ZIP_SIGNATURE_SIZE) ||
      CheckEndRecordSignature(signature) != ENVELOPE_SOUND) {
    FatalMessage(MSG_ARCHIVE_DAMAGED);
  }
}

void OpenEnvelope() {
  CompleteZipSignatures();
  BuildCrc32Table();
  OpenArchive();
  uint32_t expected = SfxHeader.EnvelopeCrc;
  if (expected != 0) {
    uint8_t marker[SFX_MARKER_SIZE];
    for (uint32_t i = 0; i < SFX_MARKER_SIZE; ++i) marker[i] = SfxHeader.Marker[i];
    VerifyEnvelopeCrc(SfxHeader.ZipStart, expected, marker);
  }
  uint32_t flags = SfxHeader.Flags;
  SpannedArchive = (flags & SFX_FLAG_SPANNED) ? 1 : 0;
  ExeVolumes = (flags & SFX_FLAG_EXE_VOLUMES) ? 1 : 0;
  SlideWindow = static_cast<uint8_t*>(AllocateStartupBlock(WINDOW_ALLOCATION));
  AllocateIoBuffers();
  LoadMessageTable();
  if (SpannedArchive) SwitchVolume(1, true);
  ReadTrailer(flags);
  uint32_t endRecordOffset = SfxHeader.EndRecordOffset;
  if (EndRecordChecked(flags, endRecordOffset)) CheckEndRecord(endRecordOffset);
}
