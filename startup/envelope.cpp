// Opening the envelope at start-up.
//
// The file is the stub image, the settings trailer and the ZIP data, back
// to back; the header inside the image says where each region starts. The
// program checks the CRC-32 of image and trailer against the header (or,
// for a file that is signed after building, of everything from the image's
// section table on, so that the signature may change the PE headers), reads
// the trailer's five texts into their buffers and makes sure the ZIP end
// record is where the header says. Every failure is fatal; the ones before
// the message table exists use the fixed header-corrupt text.
#include "startup/envelope.h"

#include <string.h>

#include "archive/archive_state.h"
#include "common/crc32.h"
#include "common/message_numbers.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/sfx_header.h"
#include "common/text.h"
#include "common/zip_format.h"
#include "inflate/inflate_state.h"
#include "startup/io_buffers.h"
#include "startup/message_table.h"

// Capacities of the trailer's texts, in characters without the zero.
constexpr uint32_t TRAILER_FOLDER_MAX = FOLDER_CAPACITY - 1;
constexpr uint32_t TRAILER_MESSAGE_MAX = STARTUP_MESSAGE_SIZE - 1;
constexpr uint32_t TRAILER_TITLE_MAX = CUSTOM_TITLE_SIZE - 1;
constexpr uint32_t TRAILER_INFO_MAX = INFO_TEXT_SIZE - 1;

uint32_t SectionTableOffset(const uint8_t* image) {
  uint32_t peHeader;
  memcpy(&peHeader, image + PE_HEADER_OFFSET_FIELD, sizeof(peHeader));
  return peHeader + PE_SECTION_TABLE_DISTANCE;
}

static bool FindMarker(const uint8_t* block, uint32_t length, const uint8_t* marker,
                       uint32_t* position) {
  if (length < SFX_MARKER_SIZE) return false;
  for (uint32_t p = 0; p <= length - SFX_MARKER_SIZE; ++p) {
    if (memcmp(block + p, marker, SFX_MARKER_SIZE) == 0) {
      *position = p;
      return true;
    }
  }
  return false;
}

// Where the covered region starts: the file's start, or its section table.
// A section table that lies outside the covered bytes cannot be checked.
static bool FindCoveredStart(const uint8_t* block, uint32_t length, uint32_t* start) {
  *start = 0;
  if (!(SfxHeader.Flags & SFX_FLAG_CRC_FROM_SECTIONS)) return true;
  if (length < PE_HEADER_OFFSET_FIELD + sizeof(uint32_t)) return false;
  *start = SectionTableOffset(block);
  return *start >= PE_SECTION_TABLE_DISTANCE && *start <= length;
}

// The covered bytes in block hold the marker, and their CRC-32 with the
// header's CRC field as zeros is the expected one.
static bool CoveredBytesMatch(uint8_t* block, uint32_t length, uint32_t expected, const uint8_t* marker) {
  uint32_t position;
  if (!FindMarker(block, length, marker, &position)) return false;
  // The CRC field counts as zeros, also the part of it that lies inside the
  // covered bytes when they end within the field.
  uint32_t field = position + SFX_CRC_FIELD_OFFSET;
  for (uint32_t i = field; i < field + sizeof(uint32_t) && i < length; ++i) block[i] = 0;
  uint32_t start;
  if (!FindCoveredStart(block, length, &start)) return false;
  RunningCrc = CRC32_PRESET;
  Crc32Update(block + start, length - start);
  return CRC32_PRESET - RunningCrc == expected;
}

// The file reaches the end of the covered region: its last byte can be
// read. Checked before the block is allocated, so that a header whose
// ZipStart lies far past the file's end asks for no memory.
static bool FileHoldsCoveredRegion(uint32_t length) {
  if (length == 0) return false;
  uint8_t byte;
  return SeekArchive(length - 1) && PlatformRead(ArchiveFile, &byte, 1) == 1;
}

// The block is released before a failure is reported, so that a front end
// that opens file after file in one process does not keep it.
void VerifyEnvelopeCrc(uint32_t length, uint32_t expected, const uint8_t* marker) {
  if (!FileHoldsCoveredRegion(length)) ReportHeaderCorrupt();
  uint8_t* block = static_cast<uint8_t*>(PlatformGlobalAllocMovable(length));
  if (block == nullptr) ReportHeaderCorrupt();
  bool read = SeekArchive(0) && static_cast<uint32_t>(PlatformRead(ArchiveFile, block, length)) == length;
  bool good = read && CoveredBytesMatch(block, length, expected, marker);
  PlatformGlobalFree(block);
  if (!good) ReportHeaderCorrupt();
}

// Takes the next zero-terminated text of the trailer; a text that runs past
// the trailer's end, or past the capacity of the buffer it goes to, makes
// the trailer unusable.
static const char* NextTrailerText(const char** cursor, const char* end, uint32_t maxLength) {
  const char* text = *cursor;
  const char* p = text;
  while (p < end && *p != 0) ++p;
  if (p == end || static_cast<uint32_t>(p - text) > maxLength) ReportHeaderCorrupt();
  *cursor = p + 1;
  return text;
}

constexpr uint32_t UNLIMITED_TEXT = TRAILER_MAX_SIZE;

void ReadTrailer() {
  if (SfxHeader.TrailerStart == 0) return;
  uint32_t trailerStart = SfxHeader.TrailerStart;
  uint32_t zipStart = SfxHeader.ZipStart;
  if (zipStart < trailerStart || zipStart - trailerStart > TRAILER_MAX_SIZE) ReportHeaderCorrupt();
  uint32_t length = zipStart - trailerStart;
  char scratch[TRAILER_MAX_SIZE];
  if (!SeekArchive(trailerStart)) ReportHeaderCorrupt();
  if (static_cast<uint32_t>(PlatformRead(ArchiveFile, scratch, length)) != length) ReportHeaderCorrupt();

  const char* cursor = scratch;
  const char* end = scratch + length;
  bool customTitle = (SfxHeader.Flags & SFX_FLAG_CUSTOM_TITLE) != 0;
  const char* folder = NextTrailerText(&cursor, end, TRAILER_FOLDER_MAX);
  NextTrailerText(&cursor, end, UNLIMITED_TEXT);   // reserved
  const char* message = NextTrailerText(&cursor, end, TRAILER_MESSAGE_MAX);
  const char* title = NextTrailerText(&cursor, end, customTitle ? TRAILER_TITLE_MAX : UNLIMITED_TEXT);
  const char* info = NextTrailerText(&cursor, end, TRAILER_INFO_MAX);
  if (cursor != end) ReportHeaderCorrupt();

  CopyText(UnzipFolder, folder, FOLDER_CAPACITY);
  StartupMessage = nullptr;
  if (message[0] != 0) {
    StartupMessage = static_cast<char*>(PlatformLocalAlloc(STARTUP_MESSAGE_SIZE));
    if (StartupMessage == nullptr) ReportHeaderCorrupt();
    CopyText(StartupMessage, message, STARTUP_MESSAGE_SIZE);
  }
  if (customTitle) CopyText(CustomTitle, title, CUSTOM_TITLE_SIZE);
  CopyText(InfoText, info, INFO_TEXT_SIZE);
}

// Not spanned: the four bytes at EndRecordOffset must be the end record's
// signature, or the file has been cut short or changed.
static void CheckEndRecord() {
  uint8_t signature[ZIP_SIGNATURE_SIZE];
  if (!SeekArchive(SfxHeader.EndRecordOffset) ||
      PlatformRead(ArchiveFile, signature, ZIP_SIGNATURE_SIZE) != ZIP_SIGNATURE_SIZE ||
      memcmp(signature, EndRecordSignature, ZIP_SIGNATURE_SIZE) != 0) {
    FatalMessage(MSG_ARCHIVE_DAMAGED);
  }
}

void OpenEnvelope() {
  CompleteZipSignatures();
  BuildCrc32Table();
  OpenArchive();
  if (SfxHeader.EnvelopeCrc != 0) {
    uint8_t marker[SFX_MARKER_SIZE];
    for (uint32_t i = 0; i < SFX_MARKER_SIZE; ++i) marker[i] = SfxHeader.Marker[i];
    VerifyEnvelopeCrc(SfxHeader.ZipStart, SfxHeader.EnvelopeCrc, marker);
  }
  SpannedArchive = (SfxHeader.Flags & SFX_FLAG_SPANNED) ? 1 : 0;
  ExeVolumes = (SfxHeader.Flags & SFX_FLAG_EXE_VOLUMES) ? 1 : 0;
  SlideWindow = static_cast<uint8_t*>(PlatformLocalAlloc(WINDOW_ALLOCATION));
  AllocateIoBuffers();
  if (SlideWindow == nullptr || InputBuffer == nullptr || StagingBuffer == nullptr) ReportHeaderCorrupt();
  LoadMessageTable();
  if (SpannedArchive) SwitchVolume(1, true);
  ReadTrailer();
  if (!SpannedArchive && SfxHeader.EndRecordOffset != 0) CheckEndRecord();
}
