// Extra fields of ZIP records, as the tool looks into them: blocks of a
// 16-bit id and a 16-bit length, then the data. Only the ZIP64 block
// (id 0x0001) matters: the self-extractor cannot unpack a member whose
// real sizes are there.
#pragma once

#include <stdint.h>

// The extra field of length bytes holds a ZIP64 block; a block that claims
// more than the field holds ends the search.
bool HasZip64Extra(const uint8_t* extra, uint32_t length);
