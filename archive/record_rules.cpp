// The record grammar's decisions (see record_rules.h).
#include "archive/record_rules.h"

#include "common/byte_order.h"
#include "common/text.h"
#include "stream/stream_state.h"

static bool IsSignature(const uint8_t* bytes, const uint8_t* signature) {
  for (uint32_t i = 0; i < ZIP_SIGNATURE_SIZE; ++i) {
    if (bytes[i] != signature[i]) return false;
  }
  return true;
}

WalkStep WalkStepAt(const uint8_t* signature, bool spanned, RecordFault* fault) {
  *fault = RECORD_SOUND;
  if (IsSignature(signature, LocalHeaderSignature)) return STEP_LOCAL_HEADER;
  if (IsSignature(signature, SpanningSignature)) {
    if (spanned) return STEP_PASS_SIGNATURE;
    *fault = RECORD_SPANNING_NOT_SPANNED;
    return STEP_REFUSE;
  }
  if (IsSignature(signature, CentralHeaderSignature)) return spanned ? STEP_DIRECTORY_REACHED : STEP_CENTRAL_HEADER;
  if (IsSignature(signature, EndRecordSignature)) return STEP_END_RECORD;
  if (IsSignature(signature, SpanningMarkerSignature)) return STEP_PASS_SIGNATURE;
  *fault = RECORD_NO_SIGNATURE;
  return STEP_REFUSE;
}

RecordFault CheckNameLength(uint32_t length) {
  return length > MEMBER_NAME_MAX ? RECORD_NAME_TOO_LONG : RECORD_SOUND;
}

bool SizesMarkZip64(const LocalHeaderRecord& header) {
  return header.CompressedSize == ZIP64_SIZE_MARK || header.UncompressedSize == ZIP64_SIZE_MARK;
}

bool ExtraBlockIsZip64(const uint8_t* head, uint32_t* left, uint32_t* pass) {
  if (GetLe16(head) == EXTRA_ID_ZIP64) return true;
  *left -= EXTRA_BLOCK_HEADER_SIZE;
  uint32_t size = GetLe16(head + 2);
  *pass = size < *left ? size : *left;
  *left -= *pass;
  return false;
}

bool NameIsFolder(const char* name) {
  uint32_t length = TextLength(name);
  return length > 0 && IsSeparator(name[length - 1]);
}

RecordFault CheckFolderEntry(const LocalHeaderRecord& header) {
  bool damaged = header.UncompressedSize != 0 && header.CompressedSize != 0;
  return damaged ? RECORD_FOLDER_WITH_DATA : RECORD_SOUND;
}

RecordFault CheckMethod(uint16_t method) {
  bool known = method == ZIP_METHOD_STORED || method == ZIP_METHOD_DEFLATED;
  return known ? RECORD_SOUND : RECORD_UNSUPPORTED_METHOD;
}

uint32_t DescriptorSize(const LocalHeaderRecord& header) {
  return (header.Flags & ZIP_FLAG_DATA_DESCRIPTOR) ? DATA_DESCRIPTOR_SIZE : 0;
}

uint64_t LocalRecordSize(const LocalHeaderRecord& header) {
  return static_cast<uint64_t>(LOCAL_HEADER_SIZE) + header.NameLength + header.ExtraLength +
         header.CompressedSize + DescriptorSize(header);
}
