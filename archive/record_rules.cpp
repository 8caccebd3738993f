// The record grammar's decisions (see record_rules.h).
#include "archive/record_rules.h"

#include "common/text.h"
#include "stream/stream_state.h"

// Four bytes are compared as one 32-bit word.
static bool IsSignature(const uint8_t* bytes, const uint8_t* signature) {
  static_assert(ZIP_SIGNATURE_SIZE == sizeof(uint32_t), "a signature is one 32-bit word");
  return GetLe32(bytes) == GetLe32(signature);
}

// The step of each signature, in the order of ZipSignatureIndex: in an
// archive that is not spanned, and in a spanned set.
static const uint8_t SignatureSteps[ZIP_SIGNATURE_COUNT][2] = {
    {STEP_LOCAL_HEADER, STEP_LOCAL_HEADER},             // SIGNATURE_LOCAL_HEADER
    {STEP_SPANNING_NOT_SPANNED, STEP_PASS_SIGNATURE},   // SIGNATURE_SPANNING
    {STEP_CENTRAL_HEADER, STEP_DIRECTORY_REACHED},      // SIGNATURE_CENTRAL_HEADER
    {STEP_END_RECORD, STEP_END_RECORD},                 // SIGNATURE_END_RECORD
    {STEP_PASS_SIGNATURE, STEP_PASS_SIGNATURE},         // SIGNATURE_SPANNING_MARKER
};

WalkStep WalkStepAt(const uint8_t* signature, bool spanned) {
  for (uint32_t i = 0; i < ZIP_SIGNATURE_COUNT; ++i) {
    if (IsSignature(signature, ZipSignatures[i])) return static_cast<WalkStep>(SignatureSteps[i][spanned]);
  }
  return STEP_NO_SIGNATURE;
}

bool NameIsFolder(const char* name) { return EndsWithSeparator(name); }

#if !defined(_WIN32)
const uint8_t* FindExtraBlock(const uint8_t* extra, uint32_t length, uint16_t id, uint32_t* size) {
  uint32_t left = length;
  while (left >= EXTRA_BLOCK_HEADER_SIZE) {
    const uint8_t* head = extra + (length - left);
    *size = GetLe16(head + EXTRA_BLOCK_SIZE_FIELD);
    uint32_t pass;
    if (PassExtraBlock(head, &left, &pass) == id) return head + EXTRA_BLOCK_HEADER_SIZE;
  }
  return nullptr;
}
#endif
