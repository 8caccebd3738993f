// In-memory unpacking of a stored block (see stored_block.h): the input is
// the block itself and the output the caller's buffer, with the staging's
// in-memory mode on, so that nothing is counted, checked or written.
#include "inflate/stored_block.h"

#include "inflate/inflate_state.h"
#include "stream/stream_state.h"

void InflateStoredBlock(const uint8_t* stored, uint32_t storedSize, uint8_t* destination) {
  InputAvailable = static_cast<int32_t>(storedSize);
  InputCursor = stored;
  // The bit reader may ask for a byte past the block's last code: with no
  // member data left it gets none, and never a read of the archive (a
  // front end may load the table again after a run that ended mid-member).
  CurrentLocalHeader.CompressedSize = 0;
  InMemoryMode = 1;
  OutputCursor = destination;
  StagedCount = 0;
  Inflate();
  InMemoryMode = 0;
  InputCursor = nullptr;
}
