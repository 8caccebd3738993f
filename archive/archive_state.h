// Shared state of the archive subsystem: the archive input with its
// volumes, the record being processed, the output staging with its
// progress count, the output paths and the decryption keys.
//
// Single instances; each line names its owner. The unpacking run is one
// forward pass over the archive, so at most one member is in flight.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "startup/startup_state.h"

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

void OpenArchive();
// Seeks ArchiveFile to offset from the start of the file; true only when it
// lands there. A failed seek gives -1, which never counts as reaching the
// offset 0xFFFFFFFF; offsets from 2 GiB on cannot be sought at all.
bool SeekArchive(uint32_t offset);
void SwitchVolume(uint16_t number, bool exeVolumes);
uint16_t ReadVolumeNumber(const char* drive);
int RefillInput();
void ReadEntryName(uint32_t length, char* buffer);
[[noreturn]] void ReportReadError(int code);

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

// ---- The record being processed (walker.cpp) -------------------------------

constexpr uint32_t MEMBER_NAME_MAX = 200;
// Member paths: the target folder, a separator and the longest name in the
// system's encoding, so that no join can overflow.
constexpr uint32_t OUTPUT_PATH_SIZE =
    FOLDER_CAPACITY + 1 + MEMBER_NAME_MAX * PLATFORM_NAME_EXPANSION + 1;

// The 26 bytes after a local file header's signature, as in the file.
struct __attribute__((packed)) LocalHeaderRecord {
  uint16_t VersionNeeded;
  uint16_t Flags;              // bit 0 encrypted, bit 3 data descriptor follows, bit 11 UTF-8 name
  uint16_t Method;             // 0 stored, 8 deflated
  uint16_t ModTime;            // DOS time
  uint16_t ModDate;            // DOS date
  uint32_t Crc32;
  uint32_t CompressedSize;     // counts down as data is read: the remaining compressed size
  uint32_t UncompressedSize;
  uint16_t NameLength;
  uint16_t ExtraLength;
};
static_assert(sizeof(LocalHeaderRecord) == 26, "a local header is 26 bytes after its signature");

constexpr uint16_t ZIP_FLAG_ENCRYPTED = 0x0001;
constexpr uint16_t ZIP_FLAG_DATA_DESCRIPTOR = 0x0008;
constexpr uint16_t ZIP_FLAG_UTF8_NAME = 0x0800;      // bit 11: the name is UTF-8, not OEM
constexpr uint16_t ZIP_METHOD_STORED = 0;
constexpr uint16_t ZIP_METHOD_DEFLATED = 8;
constexpr uint32_t CENTRAL_HEADER_SIZE = 42;       // after the signature
constexpr uint32_t END_RECORD_SIZE = 18;           // after the signature
constexpr uint32_t DATA_DESCRIPTOR_SIZE = 16;
// Extra field blocks: a 16-bit id and a 16-bit length, then the data. A
// ZIP64 member has a size field of 0xFFFFFFFF and its real sizes, 64-bit,
// in the block with id 0x0001.
constexpr uint32_t EXTRA_BLOCK_HEADER_SIZE = 4;
constexpr uint16_t EXTRA_ID_ZIP64 = 0x0001;
constexpr uint32_t ZIP64_SIZE_MARK = 0xFFFFFFFF;
// Fields read from a central directory file header and from the end
// record, as offsets after the signature (little-endian 16-bit counts).
constexpr uint32_t CENTRAL_NAME_LENGTH_OFFSET = 24;
constexpr uint32_t CENTRAL_EXTRA_LENGTH_OFFSET = 26;
constexpr uint32_t CENTRAL_COMMENT_LENGTH_OFFSET = 28;
constexpr uint32_t END_COMMENT_LENGTH_OFFSET = 16;

extern LocalHeaderRecord CurrentLocalHeader;   // walker; read by input, extraction, decryption
extern uint32_t EntryEncrypted;       // bit 0 of the current local header (start-up: SFX_FLAG_PASSWORD)
extern uint32_t DataDescriptorFlag;   // bit 3 of the current local header
extern char OutputPath[OUTPUT_PATH_SIZE];       // stored name, then the output path
extern char CurrentFileName[OUTPUT_PATH_SIZE];  // names the member in messages and captions

// Run state shared with the main dialog, which resets the counters.
extern uint32_t UnzipRunning;         // 1 while a run is in progress
extern uint32_t MeterVisible;         // the meter, not the status line, shows progress
extern uint32_t FileCount;            // members extracted in the current run

int UnzipArchive();
// The host tool's test mode only (the program never calls it): after a run
// that ended inside a member (a failed CRC-32, a method or password the
// member cannot be unpacked with), goes on exactly at the end of that
// member's compressed size and walks on, as a new run with its own result.
int ResumeUnzipArchive();
void WalkRecords();
void ProcessLocalHeader();
// Passes over what is left of the current member's data and its data
// descriptor: the file is then at the next record.
void FinishMember();
void SkipCentralEntry();
void ReadEndRecord();

// ---- Extraction (extract.cpp) ----------------------------------------------

extern FileHandle OutputFile;         // the member's output file; 0 when closed

void ExtractEntry();
void CreateOutputFile();
void SetOutputFileTime();
int ConfirmOverwrite();
void ShowUnzippingStatus();
// "Unzipping NAME" with the name part of CurrentFileName.
constexpr uint32_t UNZIPPING_CAPTION_SIZE = 292;
void FormatUnzippingCaption(char* buffer, uint32_t capacity);
constexpr uint32_t OVERWRITE_QUESTION_SIZE = 320;   // "File NAME already exists. ..."

// ---- Output staging and progress (staging.cpp) ------------------------------

constexpr uint32_t METER_UPDATE_STEP = 0x10000;    // bytes between meter updates

extern uint8_t* StagingBuffer;        // 2048 bytes waiting to be written
extern uint8_t* OutputCursor;         // where the next unpacked byte goes
extern int32_t StagedCount;           // bytes placed since the last flush, 0..2048
extern uint32_t InMemoryMode;         // the inflater writes into a caller's buffer
extern uint32_t BytesDone;            // full buffers handed on in this run
extern uint32_t LastMeterBytes;       // BytesDone at the last meter update

int FlushStaging();
uint16_t ProgressPercent();

// ---- Target folder and output paths (paths.cpp, folders.cpp) ----------------

constexpr uint32_t PATH_WORK_SIZE = 2 * OUTPUT_PATH_SIZE;   // joins are built here

struct PathProbe {
  bool present;
  bool directory;
};

const char* FileNamePart(const char* path);
void AppendSeparator(char* path, uint32_t capacity);
void StripTrailingSeparator(char* path);
PathProbe ProbePath(const char* path);
bool MakeFolder(const char* path);
char* GetCurrentFolder(char* buffer, uint32_t size);
bool IsValidDrive(const char* path);
bool HasDbcsSeparator(const char* path);
bool ReadFolderVariable(const char* name, char* buffer);
bool EnsureWindowsTemp(char* buffer, uint32_t capacity);
bool WindowsTempFolder(char* buffer, uint32_t capacity);
bool DefaultUnzipFolder(char* folder);
bool JoinOutputPath();
// The stored name in OutputPath joined below UnzipFolder, into work; shared
// by files and directory entries. Ends the run for a name that Windows
// cannot hold below the folder (name_rules.h).
void JoinMemberPath(char* work, uint32_t capacity);
bool CreateOutputFolders();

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
int CheckEncryptionHeader();
int DecryptEncryptionHeader(const uint8_t* header);
