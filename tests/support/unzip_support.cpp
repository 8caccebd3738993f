// Support of the unpacking-run tests (see unzip_support.h).
#include "support/unzip_support.h"

#include <sys/stat.h>

#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "archive/archive_state.h"
#include "common/controls.h"
#include "common/crc32.h"
#include "common/process_state.h"
#include "common/sfx_header.h"
#include "inflate/inflate_state.h"
#include "platform/posix/posix_hooks.h"
#include "startup/io_buffers.h"
#include "startup/message_table.h"

// The checksum comes from zlib, not from the program's own table that BuildCrc32Table fills, so a
// member the unpacking run accepts has matched a second implementation.
uint32_t Crc32Of(const std::vector<uint8_t>& bytes) {
  return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

std::vector<uint8_t> DeflateRaw(const std::vector<uint8_t>& bytes) {
  z_stream z = {};
  // Window bits of -15 ask zlib for raw deflate data with a 32 KB window and without the zlib
  // header and trailer, which is the form a ZIP member of method 8 holds.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  // deflateBound gives the most space one Z_FINISH call can need, so a single deflate call ends
  // the stream without a loop; the buffer is cut to total_out afterwards.
  std::vector<uint8_t> out(deflateBound(&z, bytes.size()) + 16);
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> Pattern(uint32_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 12345;
  for (uint32_t i = 0; i < size; ++i) {
    // A fixed seed and wrapping 32-bit arithmetic give the same bytes on each call, and a shorter
    // pattern is the beginning of a longer one. The index is taken from bit 16 up because the low
    // bits of such a generator repeat quickly.
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>("abcdefgh\n "[(state >> 16) % 10]);
  }
  return bytes;
}

time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving time holds at that moment; 0
  // would shift summer times by an hour in zones that have it.
  local.tm_isdst = -1;
  return mktime(&local);
}

time_t ModificationTime(const std::string& path) {
  struct stat s;
  if (stat(path.c_str(), &s) != 0) return 0;
  return s.st_mtime;
}

// ---- Traditional encryption, written for the fixtures ------------------------

namespace {
struct CipherKeys {
  uint32_t k0 = 0x12345678, k1 = 0x23456789, k2 = 0x34567890;
};

// One table step of CRC-32, without the inversion zlib's crc32() applies before and after, because
// the cipher runs on the bare register.
uint32_t CrcStep(uint32_t crc, uint8_t byte) {
  const z_crc_t* table = get_crc_table();
  return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

// Order matters: k1 takes the new k0, and k2 the top byte of the new k1. The plain byte goes in,
// not the encrypted one, so a decoder must decrypt a byte before it can advance its keys.
void Feed(CipherKeys& keys, uint8_t plain) {
  keys.k0 = CrcStep(keys.k0, plain);
  keys.k1 = (keys.k1 + (keys.k0 & 0xFF)) * 134775813u + 1;
  keys.k2 = CrcStep(keys.k2, static_cast<uint8_t>(keys.k1 >> 24));
}

uint8_t StreamByte(const CipherKeys& keys) {
  // Cutting to 16 bits keeps the product within 32 bits. With the starting keys t is 0x7892, and
  // 0x7892 * 0x7893 ends in 0xABD6, so the stream byte is 0xAB.
  uint32_t t = (keys.k2 | 2) & 0xFFFF;
  return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
}
}  // namespace

std::vector<uint8_t> EncryptTraditional(const std::string& password, const std::vector<uint8_t>& data,
                                        uint8_t checkByte) {
  CipherKeys keys;
  // The password only moves the keys and produces no output; an empty one leaves them at their
  // starting values.
  for (char c : password) Feed(keys, static_cast<uint8_t>(c));
  std::vector<uint8_t> plain = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, checkByte};
  plain.insert(plain.end(), data.begin(), data.end());
  std::vector<uint8_t> out;
  for (uint8_t p : plain) {
    // The stream byte has to be taken before Feed moves the keys on, as a decoder needs the same
    // byte to recover p. The result is 12 bytes longer than data.
    out.push_back(static_cast<uint8_t>(p ^ StreamByte(keys)));
    Feed(keys, p);
  }
  return out;
}

// ---- Records -------------------------------------------------------------------

static void Put16(std::vector<uint8_t>& out, uint32_t value) {
  // Little-endian, as ZIP records are; bits above the sixteenth are dropped, so 0x12345 is written
  // as 45 23.
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

static void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// The two must be different vectors, since insert may not take its range from the vector it grows.
void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> all;
  for (const std::vector<uint8_t>& part : parts) Append(all, part);
  return all;
}

ZipMember PlainMember(const std::string& name, const std::string& text) {
  ZipMember m;
  m.name = name;
  m.content = Bytes(text);
  return m;
}

// An overridden crc thus reaches both records, the descriptor and the encryption check byte
// together.
static uint32_t CrcOf(const ZipMember& m) { return m.crc ? *m.crc : Crc32Of(m.content); }

static uint16_t FlagsOf(const ZipMember& m) {
  return static_cast<uint16_t>(m.flags | (m.password.empty() ? 0 : ZIP_FLAG_ENCRYPTED));
}

// Coding comes before encryption, as a reader undoes them in reverse. Given data is returned
// untouched, neither coded nor encrypted, while the crc and the unpacked size still follow content
// unless they are overridden too.
std::vector<uint8_t> StoredData(const ZipMember& m) {
  if (m.data) return *m.data;
  std::vector<uint8_t> coded = m.method == ZIP_METHOD_DEFLATED ? DeflateRaw(m.content) : m.content;
  if (m.password.empty()) return coded;
  bool descriptor = (m.flags & ZIP_FLAG_DATA_DESCRIPTOR) != 0;
  // A reader tests the password against this byte. When a descriptor follows, the header's CRC
  // cannot be relied on, so the high byte of the time takes its place: the fixture time 0x5A3C
  // gives 0x5A.
  uint8_t check = descriptor ? static_cast<uint8_t>(m.time >> 8) : static_cast<uint8_t>(CrcOf(m) >> 24);
  return EncryptTraditional(m.password, coded, check);
}

// Both kinds of record hold these five fields in this order. An override changes the number alone:
// with a false nameLength the whole name is still written, so a reader takes the bytes after it at
// the wrong place.
static void PutSizesAndName(std::vector<uint8_t>& out, const ZipMember& m, uint32_t storedSize) {
  Put32(out, CrcOf(m));
  Put32(out, m.compressedSize ? *m.compressedSize : storedSize);
  Put32(out, m.uncompressedSize ? *m.uncompressedSize : static_cast<uint32_t>(m.content.size()));
  Put16(out, m.nameLength ? *m.nameLength : static_cast<uint32_t>(m.name.size()));
  Put16(out, static_cast<uint32_t>(m.extra.size()));
}

std::vector<uint8_t> LocalRecord(const ZipMember& m) {
  std::vector<uint8_t> data = StoredData(m);
  std::vector<uint8_t> out = {'P', 'K', 3, 4};
  Put16(out, 20);
  Put16(out, FlagsOf(m));
  Put16(out, m.method);
  Put16(out, m.time);
  Put16(out, m.date);
  PutSizesAndName(out, m, static_cast<uint32_t>(data.size()));
  Append(out, Bytes(m.name));
  Append(out, m.extra);
  Append(out, data);
  // The header above keeps the real crc and sizes even when this descriptor follows. The size
  // overrides do not reach the descriptor, which makes a member whose header and descriptor
  // disagree possible.
  if (m.flags & ZIP_FLAG_DATA_DESCRIPTOR) {
    Append(out, {'P', 'K', 7, 8});
    Put32(out, CrcOf(m));
    Put32(out, static_cast<uint32_t>(data.size()));
    Put32(out, static_cast<uint32_t>(m.content.size()));
  }
  return out;
}

std::vector<uint8_t> CentralRecord(const ZipMember& m, uint32_t localOffset) {
  std::vector<uint8_t> out = {'P', 'K', 1, 2};
  Put16(out, 20);
  Put16(out, 20);
  Put16(out, FlagsOf(m));
  Put16(out, m.method);
  Put16(out, m.time);
  Put16(out, m.date);
  // The data is coded a second time just for its length, which agrees with the local record
  // because compression and the fixed encryption header give the same result again.
  PutSizesAndName(out, m, static_cast<uint32_t>(StoredData(m).size()));
  Put16(out, 0);   // comment
  Put16(out, 0);   // disk
  Put16(out, 0);   // internal attributes
  Put32(out, 0);   // external attributes
  Put32(out, localOffset);
  Append(out, Bytes(m.name));
  Append(out, m.extra);
  return out;
}

std::vector<uint8_t> EndRecord(uint16_t entries, uint32_t centralSize, uint32_t centralOffset,
                               const std::string& comment) {
  std::vector<uint8_t> out = {'P', 'K', 5, 6};
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, entries);
  Put16(out, entries);
  Put32(out, centralSize);
  Put32(out, centralOffset);
  Put16(out, static_cast<uint32_t>(comment.size()));
  Append(out, Bytes(comment));
  return out;
}

std::vector<uint8_t> BuildZip(const std::vector<ZipMember>& members, const std::string& comment) {
  std::vector<uint8_t> zip;
  std::vector<uint32_t> offsets;
  for (const ZipMember& m : members) {
    // Offsets count from the start of the ZIP data, not of the file; the stub's length is told to
    // the program separately through SfxHeader.ZipStart.
    offsets.push_back(static_cast<uint32_t>(zip.size()));
    Append(zip, LocalRecord(m));
  }
  uint32_t centralOffset = static_cast<uint32_t>(zip.size());
  for (size_t i = 0; i < members.size(); ++i) Append(zip, CentralRecord(members[i], offsets[i]));
  uint32_t centralSize = static_cast<uint32_t>(zip.size()) - centralOffset;
  Append(zip, EndRecord(static_cast<uint16_t>(members.size()), centralSize, centralOffset, comment));
  return zip;
}

// ---- Runs -----------------------------------------------------------------------

static std::string DriveFolder;
static UnzipRun* Observed = nullptr;
// Password points into this buffer, so the text has to outlive the call that sets it.
static char PasswordText[256];

static void ObserveItem(int item, uint32_t message, uint32_t wParam, const char* text) {
  if (Observed == nullptr) return;
  if (item == ID_STATUS_LINE && text != nullptr) Observed->statusTexts.push_back(text);
  if (item == ID_METER && message == MTR_SETPOS) Observed->meterPositions.push_back(wParam);
}

std::string PrepareUnzip() {
  ResetProgramState();
  // Blocks still held from an earlier test are used again instead of being allocated anew.
  if (InputBuffer == nullptr) AllocateIoBuffers();
  if (SlideWindow == nullptr) SlideWindow = static_cast<uint8_t*>(PlatformLocalAlloc(WINDOW_ALLOCATION));
  BuildCrc32Table();
  CompleteZipSignatures();
  if (MessageBlock == nullptr) LoadMessageTable();
  DriveFolder = MakeTempFolder();
  PosixMapDrive('C', DriveFolder.c_str());
  strcpy(ArchivePath, "C:\\SETUP.EXE");
  strcpy(UnzipFolder, "C:\\OUT");
  Password = nullptr;
  MeterVisible = 0;
  FileCount = BytesDone = LastMeterBytes = 0;
  CurrentLocalHeader = {};
  // Zero tells RunUnzip to fill in the size of its ZIP data. A test that wants another size sets
  // it between the two calls.
  SfxHeader.TotalSize = 0;
  SfxHeader.ZipStart = STUB_STAND_IN_SIZE;
  return DriveFolder;
}

void UsePassword(const std::string& password) {
  // At most 255 characters are copied, so the last byte of the static buffer stays zero and ends
  // the text. Call this after PrepareUnzip, which sets Password back to null.
  strncpy(PasswordText, password.c_str(), sizeof(PasswordText) - 1);
  Password = password.empty() ? nullptr : PasswordText;
}

std::string OnDriveC(const std::string& relative) { return DriveFolder + "/" + relative; }

void PlaceFile(const std::string& relative, const std::string& text) {
  std::string path = OnDriveC(relative);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteFile(path, text);
}

std::map<std::string, std::string> ContentsBelowOut() {
  std::map<std::string, std::string> tree;
  const std::string root = OnDriveC("OUT");
  // The iterator below would throw on a folder that does not exist.
  if (!std::filesystem::exists(root)) return tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string name = std::filesystem::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      tree[name + "/"] = "";
    } else {
      std::vector<uint8_t> bytes = ReadFile(entry.path().string());
      tree[name] = std::string(bytes.begin(), bytes.end());
    }
  }
  return tree;
}

std::string ReadErrorText(int code) {
  return "Error reading C:\\SETUP.EXE.  Possible cause: bad disk or file transfer error. <" +
         std::to_string(code) + ">";
}

UnzipRun RunUnzip(const std::vector<uint8_t>& zip, std::vector<int> answers) {
  std::vector<uint8_t> file(STUB_STAND_IN_SIZE + zip.size(), 0xCC);
  std::copy(zip.begin(), zip.end(), file.begin() + STUB_STAND_IN_SIZE);
  WriteFile(OnDriveC("SETUP.EXE"), file);
  if (SfxHeader.TotalSize == 0) SfxHeader.TotalSize = static_cast<uint32_t>(zip.size());
  OpenArchive();
  QueueAnswers(answers);
  UnzipRun run;
  // The handler writes into this local object, so both the handler and the pointer are cleared
  // before the function returns.
  Observed = &run;
  PosixSetItemMessageHandler(ObserveItem);
  run.code = UnzipArchive();
  PosixSetItemMessageHandler(nullptr);
  Observed = nullptr;
  run.boxes = RecordedBoxes;
  run.fileCount = FileCount;
  run.bytesDone = BytesDone;
  PlatformClose(ArchiveFile);
  ArchiveFile = 0;
  return run;
}

ZipMember Plain(const std::string& name, const std::string& text) {
  ZipMember m;
  m.name = name;
  m.content = Bytes(text);
  return m;
}
