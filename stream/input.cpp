// Archive input: the open archive file and the member data read from it
// through the 2048-byte input buffer.
//
// Record headers are read straight from ArchiveFile by the walker; only
// member data passes through the buffer, and never more of it than the
// member's remaining compressed size, so the file position is at the end
// of the member's data once it has been consumed and the next header read
// is in step. An encrypted member's data is decrypted a block at a time as
// it arrives, the keys running on from block to block.
#include "common/message_numbers.h"
#include "common/message_text.h"
#include "common/process_state.h"
#include "common/recovery.h"
#include "common/text.h"
#include "stream/cancel_check.h"
#include "stream/stream_state.h"

// Appended to the read error text: the code of the read that failed.
static const char ReadErrorCodeFormat[] = " <%d>";

void OpenArchiveFile(const char* path) {
  ArchiveFile = PlatformOpenRead(path);
  if (ArchiveFile == FILE_ERROR) ReportHeaderCorrupt();
}

void OpenArchive() { OpenArchiveFile(ArchivePath); }

void CloseFileIfOpen(FileHandle* file) {
  if (*file != 0) PlatformClose(*file);
  *file = 0;
}

bool SeekArchive(uint32_t offset) {
  int32_t position = PlatformSeek(ArchiveFile, static_cast<int32_t>(offset), SEEK_FROM_START);
  return position != FILE_ERROR && static_cast<uint32_t>(position) == offset;
}

bool ReadArchive(void* buffer, uint32_t size) {
  return PlatformRead(ArchiveFile, buffer, size) == static_cast<int32_t>(size);
}

bool ReadArchiveAt(uint32_t offset, void* buffer, uint32_t size) {
  return SeekArchive(offset) && ReadArchive(buffer, size);
}

void ReadArchiveOrReport(void* buffer, uint32_t size, int code) {
  if (!ReadArchive(buffer, size)) ReportReadError(code);
}

void ReportReadError(int code) {
  char* text = FormatMessageText(MSG_READ_ERROR, ArchivePath);
  uint32_t length = TextLength(text);
  FormatText(text + length, MESSAGE_BUFFER_SIZE - length, ReadErrorCodeFormat, code);
  FatalError(text);
}

void ReportMemberFault(int number) { FatalMessage(number, CurrentFileName); }

static void DecryptBlock(uint8_t* block, int32_t length) {
  for (uint8_t* end = block + length; block < end; ++block) *block = DecryptNext(*block);
}

static int32_t ReadInputBlock(int32_t want) {
  return PlatformRead(ArchiveFile, InputBuffer, static_cast<uint32_t>(want));
}

int RefillInput() {
  uint32_t remaining = CurrentLocalHeader.CompressedSize;
  if (remaining == 0) {
    InputAvailable = 0;
    return 0;
  }
  int32_t want = static_cast<int32_t>(remaining < IO_BLOCK_SIZE ? remaining : IO_BLOCK_SIZE);
  int32_t got = ReadInputBlock(want);
  // On a spanned set the member goes on at the start of the next volume:
  // what was read is used, and the rest comes at the next refill.
  if (SpannedArchive && got != FILE_ERROR && got != want) {
    SwitchToNextVolume();
    if (got == 0) got = ReadInputBlock(want);
    if (got != FILE_ERROR) want = got;
  }
  if (got != want) ReportReadError(READ_ERROR_DATA);
  CurrentLocalHeader.CompressedSize = remaining - static_cast<uint32_t>(got);
  InputCursor = InputBuffer;
  InputAvailable = got;
  if (EntryEncrypted) DecryptBlock(InputBuffer, got);
  CheckRead();
  return got;
}

void ReadEntryName(uint32_t length, char* buffer) {
  ReadArchiveOrReport(buffer, length, READ_ERROR_NAME);
  buffer[length] = 0;
}
