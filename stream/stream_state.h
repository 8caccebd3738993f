// Shared state of the byte input and output of an unpacking run: the
// archive input with its volumes, the member in flight, the output staging
// with its progress count, and the decryption keys. The inflater pulls its
// bytes from here (NextByte) and pushes what it decodes here
// (FlushStaging); the walker and the extraction drive both.
//
// Single instances; each line names its owner. The unpacking run is one
// forward pass over the archive, so at most one member is in flight.
#pragma once

#include <stdint.h>

#include "common/crc32.h"
#include "common/process_state.h"
#include "common/zip_format.h"
#include "platform/platform.h"

// ---- Archive input and volumes (input.cpp, volumes.cpp) ---------------------

constexpr uint32_t IO_BLOCK_SIZE = 2048;           // reads and writes of member data
constexpr uint32_t IO_BUFFER_ALLOCATION = 2068;    // allocated for each block buffer
constexpr uint32_t VOLUME_LABEL_SIZE = 32;
constexpr uint16_t NO_VOLUME_NUMBER = 0xFFFF;      // label not of the set's form

extern FileHandle ArchiveFile;        // open archive or volume file; 0 when closed
extern uint16_t CurrentVolume;        // number read from the disk label at the last switch
extern uint32_t SpannedArchive;       // SFX_FLAG_SPANNED copied at start-up
extern uint32_t ExeVolumes;           // SFX_FLAG_EXE_VOLUMES copied at start-up
extern uint8_t* InputBuffer;          // 2048 bytes of member data read ahead
extern const uint8_t* InputCursor;    // next byte to deliver (InputBuffer or an in-memory block)
extern int32_t InputAvailable;        // bytes left at InputCursor; never negative

// Opens ArchivePath (OpenArchive) or a volume file at path as ArchiveFile;
// a file that cannot be opened ends the program with the header message.
void OpenArchive();
void OpenArchiveFile(const char* path);
// Closes *file when it is open and leaves it 0.
void CloseFileIfOpen(FileHandle* file);
// Seeks ArchiveFile to offset from the start of the file; true only when it
// lands there. A failed seek gives -1, which never counts as reaching the
// offset 0xFFFFFFFF; offsets from 2 GiB on cannot be sought at all.
bool SeekArchive(uint32_t offset);
// True when size bytes came from ArchiveFile's position (ReadArchive), or
// from offset on (ReadArchiveAt).
bool ReadArchive(void* buffer, uint32_t size);
bool ReadArchiveAt(uint32_t offset, void* buffer, uint32_t size);
// Reads size bytes from ArchiveFile's position, or gives up with the read
// error code.
void ReadArchiveOrReport(void* buffer, uint32_t size, int code);
void SwitchVolume(uint16_t number, bool exeVolumes);
// Moves on to the next volume of the set.
void SwitchToNextVolume();
uint16_t ReadVolumeNumber(const char* drive);
int RefillInput();
void ReadEntryName(uint32_t length, char* buffer);
[[noreturn]] void ReportReadError(int code);
// Gives up with message number, whose one argument is the member's name
// (CurrentFileName).
[[noreturn]] void ReportMemberFault(int number);

// Codes of ReportReadError, by the read that failed.
constexpr int READ_ERROR_NAME = 1;
constexpr int READ_ERROR_DATA = 2;
constexpr int READ_ERROR_LOCAL_HEADER_NEXT_VOLUME = 3;
constexpr int READ_ERROR_LOCAL_HEADER = 4;
constexpr int READ_ERROR_CENTRAL_HEADER = 6;
constexpr int READ_ERROR_END_RECORD = 7;
constexpr int READ_ERROR_SIGNATURE_NEXT_VOLUME = 8;
constexpr int READ_ERROR_SIGNATURE = 9;
constexpr int READ_ERROR_ENCRYPTION_HEADER = 14;

// Delivers the next byte of member data (or of the in-memory block) into
// slot and returns 8, the number of bits delivered; returns 0 and stores
// nothing when the data is used up. The per-byte path is a count test, a
// copy and an increment; RefillInput runs only at block boundaries.
inline int NextByte(uint16_t* slot) {
  if (InputAvailable == 0 && RefillInput() == 0) return 0;
  *slot = *InputCursor++;
  --InputAvailable;
  return 8;
}

// ---- The member in flight (the walker fills it) ----------------------------

constexpr uint32_t MEMBER_NAME_MAX = 200;
// Member paths: the target folder, a separator and the longest name in the
// system's encoding, so that no join can overflow.
constexpr uint32_t OUTPUT_PATH_SIZE =
    FOLDER_CAPACITY + 1 + MEMBER_NAME_MAX * UTF8_PER_UNIT + 1;

extern LocalHeaderRecord CurrentLocalHeader;   // walker; read by input, extraction, decryption
extern uint32_t EntryEncrypted;       // bit 0 of the current local header (start-up: SFX_FLAG_PASSWORD)
extern uint32_t DataDescriptorFlag;   // bit 3 of the current local header
extern char CurrentFileName[OUTPUT_PATH_SIZE];  // names the member in messages and captions

extern FileHandle OutputFile;         // the member's output file; 0 when closed

// ---- Output staging and progress (staging.cpp) ------------------------------

constexpr uint32_t METER_UPDATE_STEP = 0x10000;    // bytes between meter updates

extern uint8_t* StagingBuffer;        // 2048 bytes waiting to be written
extern uint8_t* OutputCursor;         // where the next unpacked byte goes
extern int32_t StagedCount;           // bytes placed since the last flush, 0..2048
extern uint32_t InMemoryMode;         // the inflater writes into a caller's buffer
extern uint32_t BytesDone;            // full buffers handed on in this run
extern uint32_t LastMeterBytes;       // BytesDone at the last meter update
extern uint32_t MeterVisible;         // the meter, not the status line, shows progress (the dialog sets it)

// The data of the member in CurrentLocalHeader starts: nothing read ahead
// (the first NextByte reads from the archive, at most CompressedSize
// bytes), the staging empty at its start, the CRC-32 preset. Inlined: the
// stub runs it once.
inline __attribute__((always_inline)) void BeginMemberData() {
  InputAvailable = 0;
  StagedCount = 0;
  OutputCursor = StagingBuffer;
  RunningCrc = CRC32_PRESET;
}

void FlushStaging();
// Folds the staged bytes into the CRC-32, writes them and empties the
// buffer; FlushStaging does this after counting them as progress.
void WriteStaged();
uint16_t ProgressPercent();
// Sets the meter to ProgressPercent when movePosition, then has it
// repainted.
void RefreshMeter(bool movePosition);

// ---- Traditional decryption (decrypt.cpp) -----------------------------------

constexpr uint32_t ENCRYPTION_HEADER_SIZE = 12;
constexpr uint32_t KEY0_START = 0x12345678;
constexpr uint32_t KEY1_START = 0x23456789;
constexpr uint32_t KEY2_START = 0x34567890;
constexpr uint32_t KEY1_MULTIPLIER = 134775813;

extern uint32_t Key0, Key1, Key2;     // the cipher state of the current encrypted member
extern char* Password;                // last confirmed password, or null; owned by the prompt

void InitKeys(const char* password);
void UpdateKeys(uint8_t plain);
uint8_t DecryptByte();
// One byte of member data decrypted: the key stream byte taken, the keys
// moved on by the plain byte; the plain byte.
uint8_t DecryptNext(uint8_t cipher);
// True when the member may be unpacked: no password asked for, or the
// header matches it.
bool CheckEncryptionHeader();
int DecryptEncryptionHeader(const uint8_t* header);
