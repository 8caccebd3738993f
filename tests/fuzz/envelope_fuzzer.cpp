// Fuzz target of the envelope: each input is a whole self-extracting file.
// Its header record is located in the file and put in force, as the host
// tool does, and the start-up open runs on it: the CRC check of image and
// trailer, the trailer's texts, the end record check. The open must end
// with one of the program's stop messages or succeed, and a success is
// checked against the file itself: the CRC-32 of the covered bytes matches
// the header, the end record's signature is where the header says, and
// every trailer text is the file's text, within its buffer: as stored
// when the header marks the texts as UTF-8, else as the host's default
// code page (1252) reads the stored bytes.
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "common/process_state.h"
#include "common/sfx_header.h"
#include "common/text.h"
#include "common/zip_format.h"
#include "fuzz/fuzz_scratch.h"
#include "startup/envelope.h"
#include "support/malformed_outcomes.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "envelope fuzzer: %s\n", what);
  abort();
}

uint32_t Read32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The CRC-32 of the covered bytes as the file holds them, the header's CRC
// field (at the first marker) counted as zeros.
uint32_t CoveredCrc(const uint8_t* data, uint32_t zipStart) {
  const uint8_t marker[SFX_MARKER_SIZE] = {SFX_MARKER_BYTES};
  std::vector<uint8_t> covered(data, data + zipStart);
  for (size_t at = 0; at + SFX_MARKER_SIZE <= covered.size(); ++at) {
    if (memcmp(covered.data() + at, marker, SFX_MARKER_SIZE) != 0) continue;
    for (size_t i = at + SFX_CRC_FIELD_OFFSET; i < at + SFX_CRC_FIELD_OFFSET + 4 && i < covered.size(); ++i) {
      covered[i] = 0;
    }
    break;
  }
  uint32_t start = 0;
  if (SfxHeader.Flags & SFX_FLAG_CRC_FROM_SECTIONS) start = Read32(data + PE_HEADER_OFFSET_FIELD) + PE_SECTION_TABLE_DISTANCE;
  if (start > zipStart) Fail("the covered region starts past its end");
  return static_cast<uint32_t>(crc32(0, covered.data() + start, zipStart - start));
}

void CheckText(const char* buffer, uint32_t capacity, const std::string& expected) {
  if (buffer == nullptr) Fail("a trailer text has no buffer");
  uint32_t length = 0;
  while (length < capacity && buffer[length] != 0) ++length;
  if (length == capacity) Fail("a trailer text is not terminated within its buffer");
  if (expected != buffer) Fail("a trailer text differs from the file's");
}

// A stored text as code page 1252 reads it, in UTF-8: each byte alone
// (1252 has one byte a character), the five bytes it leaves undefined as
// the Latin-1 character of their number, as Windows reads them.
std::string Cp1252Text(const std::string& stored) {
  static iconv_t decoder = iconv_open("UTF-8", "CP1252");
  std::string text;
  for (unsigned char byte : stored) {
    char in[1] = {static_cast<char>(byte)};
    char out[4];
    char* inAt = in;
    char* outAt = out;
    size_t inLeft = 1, outLeft = sizeof(out);
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    if (iconv(decoder, &inAt, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1)) {
      text.append(out, sizeof(out) - outLeft);
    } else {
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

// The five texts as the program must hold them: as stored, or read in the
// default code page when the header does not mark them as UTF-8.
std::vector<std::string> ExpectedTexts(const std::vector<std::string>& stored) {
  if (SfxHeader.Flags & SFX_FLAG_UTF8_TEXTS) return stored;
  std::vector<std::string> texts;
  for (const std::string& text : stored) texts.push_back(Cp1252Text(text));
  return texts;
}

// The five texts as the file holds them.
std::vector<std::string> TrailerTexts(const uint8_t* data, size_t size) {
  std::vector<std::string> texts;
  const char* at = reinterpret_cast<const char*>(data) + SfxHeader.TrailerStart;
  const char* end = reinterpret_cast<const char*>(data) + SfxHeader.ZipStart;
  if (SfxHeader.ZipStart > size) Fail("the trailer lies past the file's end");
  while (at < end) {
    texts.emplace_back(at, strnlen(at, static_cast<size_t>(end - at)));
    at += texts.back().size() + 1;
  }
  if (texts.size() != TRAILER_TEXT_COUNT) Fail("a trailer of other than five texts was taken");
  return texts;
}

void CheckTrailer(const uint8_t* data, size_t size) {
  if (SfxHeader.TrailerStart == 0) return;
  std::vector<std::string> texts = ExpectedTexts(TrailerTexts(data, size));
  CheckText(UnzipFolder, FOLDER_CAPACITY, texts[0]);
  if (texts[2].empty() != (StartupMessage == nullptr)) Fail("the start-up message is there or missing wrongly");
  if (StartupMessage != nullptr) CheckText(StartupMessage, STARTUP_MESSAGE_SIZE, texts[2]);
  CheckText(CustomTitle, CUSTOM_TITLE_SIZE, (SfxHeader.Flags & SFX_FLAG_CUSTOM_TITLE) ? texts[3] : "");
  CheckText(InfoText, INFO_TEXT_SIZE, texts[4]);
}

void CheckOpened(const uint8_t* data, size_t size) {
  uint32_t zipStart = SfxHeader.ZipStart;
  if (SfxHeader.EnvelopeCrc != 0) {
    if (zipStart > size) Fail("the covered region lies past the file's end");
    if (CoveredCrc(data, zipStart) != SfxHeader.EnvelopeCrc) Fail("a file with a wrong CRC-32 was taken");
  }
  uint32_t endRecord = SfxHeader.EndRecordOffset;
  if (endRecord != 0) {
    if (endRecord > size || size - endRecord < ZIP_SIGNATURE_SIZE) Fail("the end record lies past the file's end");
    if (memcmp(data + endRecord, "PK\x05\x06", ZIP_SIGNATURE_SIZE) != 0) Fail("a missing end record was taken");
  }
  CheckTrailer(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlaceInput(data, size);
  const FuzzScratch& scratch = Scratch();
  BuiltFileRun run = RunBuiltFile(scratch.file, scratch.target, nullptr, RunExtent::EnvelopeOnly);
  std::string outcome = OutcomeName(run, scratch.file, scratch.target);
  if (outcome.empty()) {
    for (const std::string& text : run.texts) fprintf(stderr, "box: %s\n", text.c_str());
    Fail("the open ended with a text that is not the program's");
  }
  if (run.stage == RunStage::EnvelopeOpened) CheckOpened(data, size);
  RequireNothingOutsideTarget();
  return 0;
}
