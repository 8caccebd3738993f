// The record grammar's decisions (see record_rules.h).
#include "archive/record_rules.h"

#include "common/text.h"
#include "stream/stream_state.h"

static bool IsSignature(const uint8_t* bytes, const uint8_t* signature) {
  return SameBytes(bytes, signature, ZIP_SIGNATURE_SIZE);
}

WalkStep WalkStepAt(const uint8_t* signature, bool spanned) {
  if (IsSignature(signature, ZipSignatures[SIGNATURE_LOCAL_HEADER])) return STEP_LOCAL_HEADER;
  if (IsSignature(signature, ZipSignatures[SIGNATURE_SPANNING])) {
    return spanned ? STEP_PASS_SIGNATURE : STEP_SPANNING_NOT_SPANNED;
  }
  if (IsSignature(signature, ZipSignatures[SIGNATURE_CENTRAL_HEADER])) {
    return spanned ? STEP_DIRECTORY_REACHED : STEP_CENTRAL_HEADER;
  }
  if (IsSignature(signature, ZipSignatures[SIGNATURE_END_RECORD])) return STEP_END_RECORD;
  if (IsSignature(signature, ZipSignatures[SIGNATURE_SPANNING_MARKER])) return STEP_PASS_SIGNATURE;
  return STEP_NO_SIGNATURE;
}

bool NameIsFolder(const char* name) { return EndsWithSeparator(name); }

