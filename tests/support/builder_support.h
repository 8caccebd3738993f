// Support of the fardel-sfx build tests: a small fake stub image, a runner
// for the tool's executable that captures its output and exit code, and a
// reader that walks built files record by record from ZipStart, the way
// the stub reads them, so that tests can check every offset; and the
// opening of a built file by the program's own envelope code, with disks
// of a spanned set swapped in drive A: as the prompts ask for them.
#pragma once

#include <stdint.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "common/sfx_header.h"
#include "support/program_runner.h"

// The fake stub: "MZ", PE header offset 0x80 at 0x3C, "PE\0\0" there, and
// an empty header record with its marker at 0x200, in 0x400 bytes.
constexpr size_t FAKE_STUB_SIZE = 0x400;
constexpr size_t FAKE_STUB_PE_OFFSET = 0x80;
constexpr size_t FAKE_STUB_HEADER_OFFSET = 0x200;
std::vector<uint8_t> FakeStubImage();
// Its SHA-256, as sha256sum gives it.
#define FAKE_STUB_SHA256 "40996ccda4849be5b5c2443160543582ae412c1c8f9876ab7e865e9b4ebe2465"
// Writes the fake stub into folder and gives its path.
std::string WriteFakeStub(const std::string& folder);

// Runs the built fardel-sfx with args, no shell in between.
ToolRun RunFardelSfx(const std::vector<std::string>& args);

// Starts the built fardel-sfx with args and does not wait for it (see
// StartProgramQuietly). Gives its process id.
int StartFardelSfx(const std::vector<std::string>& args);

// True when process has a file open below folder: a file without a name
// (O_TMPFILE) shows in no listing of the folder, but among the process's
// descriptors.
bool HasFileOpenBelow(int process, const std::string& folder);

// Runs a Python 3 script (the black-box archivers make fixtures); true
// when it exits with 0.
bool RunPython(const std::string& script);

// The lines of a tool's output, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// The header record of a file built on the fake stub.
SfxHeaderRecord HeaderOf(const std::vector<uint8_t>& file);

// The texts of a trailer; the reserved one is always empty.
struct WrappedTexts {
  std::string folder, message, title, info;
};
// A self-extracting file written without the tool: the fake stub, the
// trailer of texts and zip with its offsets moved by where it lands; the
// header of a finished file holds flags (with SFX_FLAG_PASSWORD added when
// a member is encrypted), the end record's offset, the members' unpacked
// total and the envelope's CRC-32 from the file's start: the file the
// tool's "build --zip" makes of the same archive and options.
std::vector<uint8_t> WrapOnFakeStub(const std::vector<uint8_t>& zip, const WrappedTexts& texts, uint32_t flags);
// CRC-32 of [start, ZipStart) with the header's CRC field as zeros.
uint32_t ExpectedEnvelopeCrc(const std::vector<uint8_t>& file, size_t start);

struct WalkedMember {
  uint32_t offset;       // of the local header
  std::string name;
  uint16_t flags;
  uint16_t method;
  uint16_t time;
  uint16_t date;
  uint32_t crc;
  uint32_t packedSize;
  uint32_t unpackedSize;
};

struct WalkedZip {
  bool complete;                        // the walk reached the end of the end record
  std::vector<WalkedMember> members;    // local records in file order
  std::vector<uint32_t> centralOffsets; // local header offsets the central records give
  std::vector<uint32_t> centralAt;      // where each central record is
  uint32_t endRecordAt;
  uint32_t centralOffset;               // the end record's central directory offset
  uint16_t commentLength;
};

// Walks the records from zipStart: local headers with their data (and
// 16-byte data descriptors), central records, the end record. Stops at
// anything else with complete false.
WalkedZip WalkZip(const std::vector<uint8_t>& file, uint32_t zipStart);

// Puts the built file's header in force, as the stub has it in its data,
// and opens the envelope (ArchivePath names the file); gives the
// unwinding code (0 when it opened).
int OpenBuiltFile(const std::string& path);

// From now on the disk prompt "Please insert disk N in drive A:." is
// answered OK after drive A: is mapped to setFolder/diskN; every box is
// recorded in RecordedBoxes, and the others answer 0.
void SwapDisksOnPrompt(const std::string& setFolder);

// Bytes that deflate cannot shrink, the same for the same seed.
std::vector<uint8_t> Noise(size_t size, uint32_t seed);
// Blocks of 64 KiB of noise, of text and of one repeated byte, in a fixed
// order: data deflate shrinks by part.
std::vector<uint8_t> MixedData(size_t size);

// Sets a file's access and modification times to the sample moment,
// 2024-03-15 14:30:46 local time.
void SetSampleTime(const std::string& path);

// Makes the folder t in folder holding entries (a name ending in "/" is a
// folder, any other a file holding "x"), and gives its path.
std::string MakeTree(const std::string& folder, std::initializer_list<std::string> entries);

// Every file and folder below root, by its path relative to root; a
// symbolic link as the link, not followed.
std::set<std::string> FilesBelow(const std::string& root);
