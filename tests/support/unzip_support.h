// Support of the unpacking-run tests: ZIP archives built byte by byte
// (local headers, data, descriptors, central directory, end record, with
// any field overridden), traditional encryption for fixtures, and whole
// runs of UnzipArchive on a file laid out like a self-extractor (a stub
// stand-in, then the ZIP data) on drive C:, unpacking into C:\OUT.
#pragma once

#include <stdint.h>
#include <time.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/host_fixture.h"

// The time and date every fixture member carries unless it says otherwise:
// 2024-05-06 11:17:56.
constexpr uint16_t FIXTURE_DOS_TIME = (11 << 11) | (17 << 5) | (56 / 2);
constexpr uint16_t FIXTURE_DOS_DATE = ((2024 - 1980) << 9) | (5 << 5) | 6;

struct ZipMember {
  std::string name;
  std::vector<uint8_t> content;    // the unpacked bytes
  uint16_t method = 0;             // 0 stored, 8 deflated; any other is stored as given
  uint16_t flags = 0;              // bit 3 adds a 16-byte data descriptor after the data
  uint16_t time = FIXTURE_DOS_TIME;
  uint16_t date = FIXTURE_DOS_DATE;
  std::vector<uint8_t> extra;
  std::string password;            // non-empty: encrypted (bit 0 set)
  // Overrides of what the builder would write.
  std::optional<uint32_t> crc, compressedSize, uncompressedSize;
  std::optional<std::vector<uint8_t>> data;   // the member's data bytes as stored
  std::optional<uint16_t> nameLength;
};

// A member of that name whose unpacked bytes are text, stored.
ZipMember PlainMember(const std::string& name, const std::string& text);
// The parts one after the other.
std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts);

uint32_t Crc32Of(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> DeflateRaw(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> Bytes(const std::string& text);

// A stored member holding text, with the fixture's time.
ZipMember Plain(const std::string& name, const std::string& text);
std::vector<uint8_t> Pattern(uint32_t size);   // varied, compressible bytes
// A moment in local time (month 1..12), as fixtures set file times.
time_t LocalTime(int year, int month, int day, int hour, int minute, int second);
// A file's last-write time, or 0 when it cannot be read.
time_t ModificationTime(const std::string& path);

// Traditional encryption of data (12-byte header first). The header's
// random part is fixed so fixtures are stable; its last byte is checkByte.
std::vector<uint8_t> EncryptTraditional(const std::string& password, const std::vector<uint8_t>& data,
                                        uint8_t checkByte);

// The member's data as stored: coded by its method, then encrypted.
std::vector<uint8_t> StoredData(const ZipMember& member);
std::vector<uint8_t> LocalRecord(const ZipMember& member);
std::vector<uint8_t> CentralRecord(const ZipMember& member, uint32_t localOffset);
std::vector<uint8_t> EndRecord(uint16_t entries, uint32_t centralSize, uint32_t centralOffset,
                               const std::string& comment = "");
// Local records, central directory and end record.
std::vector<uint8_t> BuildZip(const std::vector<ZipMember>& members, const std::string& comment = "");
void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes);

// One run of UnzipArchive on C:\SETUP.EXE = stub stand-in + zip.
struct UnzipRun {
  int code = -1;
  std::vector<RecordedBox> boxes;
  std::vector<std::string> statusTexts;   // texts put on the status line
  std::vector<uint32_t> meterPositions;   // MTR_SETPOS values sent
  uint32_t fileCount = 0;
  uint32_t bytesDone = 0;
};

constexpr uint32_t STUB_STAND_IN_SIZE = 0x600;

// Prepares the program state for a run: buffers, tables, messages, drive C:
// mapped to a fresh folder (returned), target C:\OUT, no password.
std::string PrepareUnzip();
// Writes the file, opens it as ArchiveFile and runs; answers are queued
// for the message boxes.
UnzipRun RunUnzip(const std::vector<uint8_t>& zip, std::vector<int> answers = {});
// The password the next runs use; empty for none.
void UsePassword(const std::string& password);
// The host path of a path below drive C:'s folder, given with "/".
std::string OnDriveC(const std::string& relative);
// Writes a file below drive C:'s folder, making its folders.
void PlaceFile(const std::string& relative, const std::string& text);
// Everything below C:\OUT: each file by its path relative to it, levels
// joined by "/", with its content; each folder with a final "/" and "".
// Empty when C:\OUT is not there.
std::map<std::string, std::string> ContentsBelowOut();
// The text of message 35 for the archive path C:\SETUP.EXE and a code.
std::string ReadErrorText(int code);
