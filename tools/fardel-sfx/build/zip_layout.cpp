// The 4 GiB limit of archives without ZIP64 records, checked wherever the
// builder places a record or member data.
#include "tools/fardel-sfx/build/zip_layout.h"

#include "common/zip_format.h"
#include "tools/fardel-sfx/shared/refuse.h"

void CheckZipOffset(uint64_t offset) {
  if (offset > ZIP_OFFSET_LIMIT) Refuse(EXIT_UNSUPPORTED, "archive over 4 GiB: ZIP64 is not supported");
}
