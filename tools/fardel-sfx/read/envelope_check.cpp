// The start-up checks of a built file (see envelope_check.h), by the
// program's own rules (startup/envelope_rules.h) over bounded reads: the
// covered region is read in blocks, so that a ZipStart near 4 GiB costs no
// more memory than a small one, and every offset from the header is
// checked against the file's size before anything is read there. Each
// fault the rules name becomes one problem line.
#include "tools/fardel-sfx/read/envelope_check.h"

#include <algorithm>

#include "common/byte_order.h"
#include "common/crc32.h"
#include "common/zip_format.h"
#include "startup/envelope_rules.h"
#include "tools/fardel-sfx/read/pe_signature_fields.h"
#include "tools/fardel-sfx/shared/printable_text.h"
#include "tools/fardel-sfx/shared/set_layout.h"

namespace {

constexpr size_t CRC_BLOCK_SIZE = 1 << 16;

std::string Number(uint64_t value) { return std::to_string(value); }

std::string Hex32(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08x", value);
  return text;
}

// The CRC-32 of [start, end) with the four bytes at crcField as zeros, in
// the program's own register, as the stub takes it.
bool CoveredCrc(const BoundedFile& file, uint64_t start, uint64_t end, uint64_t crcField, uint32_t* crc) {
  std::vector<uint8_t> block(CRC_BLOCK_SIZE);
  BuildCrc32Table();
  RunningCrc = CRC32_PRESET;
  for (uint64_t at = start; at < end;) {
    uint32_t size = uint32_t(std::min<uint64_t>(CRC_BLOCK_SIZE, end - at));
    if (!ReadAt(file, at, block.data(), size)) return false;
    ClearCrcField(block.data(), uint32_t(at), size, uint32_t(crcField));
    Crc32Update(block.data(), size);
    at += size;
  }
  *crc = CRC32_PRESET - RunningCrc;
  return true;
}

// The first bytes of the covered region, as far as FindCoveredStart looks.
// The section table's offset is reported as the sum of the field and the
// distance, also where the 32-bit sum would wrap round.
EnvelopeFault CoveredStart(const BoundedFile& file, const SfxHeaderRecord& header, uint64_t* start) {
  uint8_t image[PE_HEADER_OFFSET_FIELD + sizeof(uint32_t)] = {};
  uint32_t length = std::min<uint32_t>(header.ZipStart, sizeof(image));
  if ((header.Flags & SFX_FLAG_CRC_FROM_SECTIONS) && !ReadAt(file, 0, image, length)) {
    return ENVELOPE_PE_OFFSET_UNCOVERED;
  }
  uint32_t covered;
  EnvelopeFault fault = FindCoveredStart(header.Flags, image, header.ZipStart, &covered);
  *start = covered;
  if (fault == ENVELOPE_SECTIONS_UNCOVERED) *start = uint64_t(GetLe32(image + PE_HEADER_OFFSET_FIELD)) + PE_SECTION_TABLE_DISTANCE;
  return fault;
}

std::string CoveredProblem(EnvelopeFault fault, const BoundedFile& file, const LocatedHeader& located,
                           const EnvelopeCheck& check) {
  const SfxHeaderRecord& header = located.record;
  switch (fault) {
    case ENVELOPE_NO_COVERED_BYTES:
      return "ZipStart is 0, so there are no covered bytes to check";
    case ENVELOPE_COVERED_PAST_END:
      return "ZipStart " + Number(header.ZipStart) + " lies past the end of the file (" + Number(file.size) + " bytes)";
    case ENVELOPE_MARKER_UNCOVERED:
      return "the header marker at " + Number(located.offset) + " lies outside the covered bytes";
    case ENVELOPE_PE_OFFSET_UNCOVERED:
      return "the covered bytes end before the PE header offset at " + Number(PE_HEADER_OFFSET_FIELD);
    case ENVELOPE_SECTIONS_UNCOVERED:
      return "the PE section table at " + Number(check.crcStart) + " lies past ZipStart " + Number(header.ZipStart);
    case ENVELOPE_CRC_MISMATCH:
      return "EnvelopeCrc " + Hex32(header.EnvelopeCrc) + " differs from the CRC-32 " + Hex32(check.computedCrc) +
             " of bytes " + Number(check.crcStart) + " to " + Number(header.ZipStart - 1);
    default:
      return "";
  }
}

// A file signed after a build whose check starts at the file's first
// byte: the signature filled in the certificate table entry, which lies
// in the covered bytes, so the check fails however sound the rest is.
bool SignedOverTheCheck(const BoundedFile& file, const SfxHeaderRecord& header) {
  if (header.Flags & SFX_FLAG_CRC_FROM_SECTIONS) return false;
  uint8_t offset[sizeof(uint32_t)];
  uint8_t entry[PE_CERTIFICATE_ENTRY_SIZE];
  if (!ReadAt(file, PE_HEADER_OFFSET_FIELD, offset, sizeof(offset))) return false;
  uint64_t entryAt = uint64_t(GetLe32(offset)) + PE_CERTIFICATE_ENTRY_DISTANCE;
  if (entryAt + sizeof(entry) > header.ZipStart || !ReadAt(file, entryAt, entry, sizeof(entry))) return false;
  return GetLe32(entry) != 0 || GetLe32(entry + sizeof(uint32_t)) != 0;
}

// The covered bytes are read only when the rules before the CRC-32 hold; a
// read cut short leaves the check failed without a problem of its own, as
// the file's size was checked before.
void CheckCrc(const BoundedFile& file, const LocatedHeader& located, EnvelopeCheck* check) {
  const SfxHeaderRecord& header = located.record;
  check->crc = CheckResult::NotMade;
  if (header.EnvelopeCrc == 0) return;
  check->crc = CheckResult::Failed;
  EnvelopeFault fault = CheckCoveredLength(header.ZipStart, header.ZipStart <= file.size);
  if (fault == ENVELOPE_SOUND && located.offset + SFX_MARKER_SIZE > header.ZipStart) fault = ENVELOPE_MARKER_UNCOVERED;
  if (fault == ENVELOPE_SOUND) fault = CoveredStart(file, header, &check->crcStart);
  if (fault == ENVELOPE_SOUND) {
    if (!CoveredCrc(file, check->crcStart, header.ZipStart, located.offset + SFX_CRC_FIELD_OFFSET,
                    &check->computedCrc)) {
      return;
    }
    check->crcComputed = true;
    fault = CompareEnvelopeCrc(check->computedCrc, header.EnvelopeCrc);
    if (fault == ENVELOPE_SOUND) check->crc = CheckResult::Passed;
  }
  if (fault != ENVELOPE_SOUND) check->problems.push_back(CoveredProblem(fault, file, located, *check));
  if (fault == ENVELOPE_CRC_MISMATCH && SignedOverTheCheck(file, header)) {
    check->problems.push_back(
        "the file was signed after a build without --crc-from-sections: the signature rewrote the PE checksum and "
        "certificate table entry, which the start-up check covers; build with --crc-from-sections, then sign");
  }
}

std::string TextName(uint32_t index) { return TRAILER_TEXT_NAMES[index]; }

// The texts found are kept, the one at fault too, so that the report shows
// how far the trailer reads.
bool SplitTrailerTexts(const std::vector<uint8_t>& bytes, uint32_t flags, EnvelopeCheck* check) {
  TrailerSplit split;
  EnvelopeFault fault = SplitTrailer(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), flags, &split);
  for (uint32_t index = 0; index < split.found; ++index) check->texts.emplace_back(split.texts[index]);
  switch (fault) {
    case ENVELOPE_SOUND:
      return true;
    case ENVELOPE_TRAILER_TEXT_UNENDED:
      check->problems.push_back("the trailer ends inside its " + TextName(split.found) + " text");
      return false;
    case ENVELOPE_TRAILER_TEXT_TOO_LONG:
      check->problems.push_back("the trailer's " + TextName(split.found - 1) + " text is over " +
                                Number(TrailerTextMax(split.found - 1, flags)) + " characters");
      return false;
    default:
      check->problems.push_back("the trailer has " + Number(split.leftover) + " bytes after its five texts");
      return false;
  }
}

void CheckTrailer(const BoundedFile& file, const SfxHeaderRecord& header, EnvelopeCheck* check) {
  check->trailer = CheckResult::NotMade;
  if (header.TrailerStart == 0) return;
  check->trailer = CheckResult::Failed;
  EnvelopeFault fault = CheckTrailerBounds(header.TrailerStart, header.ZipStart);
  if (fault == ENVELOPE_TRAILER_PAST_ZIP) {
    check->problems.push_back("TrailerStart " + Number(header.TrailerStart) + " lies past ZipStart " +
                              Number(header.ZipStart));
    return;
  }
  uint32_t length = header.ZipStart - header.TrailerStart;
  if (fault == ENVELOPE_TRAILER_TOO_LONG) {
    check->problems.push_back("the trailer is " + Number(length) + " bytes, over " + Number(TRAILER_MAX_SIZE));
    return;
  }
  std::vector<uint8_t> bytes(length);
  if (!ReadAt(file, header.TrailerStart, bytes.data(), length)) {
    check->problems.push_back("the file ends inside the trailer");
    return;
  }
  if (SplitTrailerTexts(bytes, header.Flags, check)) check->trailer = CheckResult::Passed;
}

void CheckEndRecord(const BoundedFile& file, const SfxHeaderRecord& header, EnvelopeCheck* check) {
  check->endRecord = CheckResult::NotMade;
  if (!EndRecordChecked(header.Flags, header.EndRecordOffset)) return;
  uint8_t signature[ZIP_SIGNATURE_SIZE];
  bool found = ReadAt(file, header.EndRecordOffset, signature, sizeof(signature)) &&
               CheckEndRecordSignature(signature) == ENVELOPE_SOUND;
  check->endRecord = found ? CheckResult::Passed : CheckResult::Failed;
  if (!found) check->problems.push_back("no end of central directory record at EndRecordOffset " +
                                        Number(header.EndRecordOffset));
}

void CheckLoneVolume(const SfxHeaderRecord& header, EnvelopeCheck* check) {
  check->loneVolume = (header.Flags & SFX_FLAG_SPANNED) && header.EndRecordOffset != 0;
  if (!check->loneVolume) return;
  check->problems.push_back("the file is marked spanned but holds its whole archive: " + LoneVolumeRun());
}

}  // namespace

std::string LoneVolumeRun() {
  return "the program asks for disk 1 of a set, a disk labelled " + QuotedText(DiskLabel(1)) + ", before anything else";
}

EnvelopeCheck CheckEnvelope(const BoundedFile& file, const LocatedHeader& header) {
  CompleteZipSignatures();
  EnvelopeCheck check{};
  CheckCrc(file, header, &check);
  CheckTrailer(file, header.record, &check);
  CheckEndRecord(file, header.record, &check);
  CheckLoneVolume(header.record, &check);
  check.unfinished = !StubFinished(header.record.CompleteMark);
  if (check.unfinished) check.problems.push_back("CompleteMark is 0: the stub was never finished");
  return check;
}
