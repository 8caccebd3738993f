// A member larger than one chunk is deflated chunk by chunk, each chunk on
// its own (no match reaches back into the chunk before it), and the
// chunks' streams follow one another as the member's one deflate stream.
//
// RFC 1951 lets a stream hold any number of blocks, each starting right
// after the one before, and only the last is marked final (BFINAL). A
// stored block may be empty: its three header bits are followed by
// padding up to the next byte boundary and by LEN 0 and NLEN 0xFFFF. So a
// chunk's complete stream becomes a part that another can follow: the
// final mark of its last block cleared, and an empty stored block
// appended, which ends the part on a byte boundary. The last chunk keeps
// its stream as it is, and with it the member's one final block.
//
// The compressor decides where its blocks lie. To find the last block's
// header the chunk's stream is read back block by block through zlib's
// inflate (flush Z_BLOCK stops at each block's end and tells the bit
// position); the bytes it gives back are compared with the chunk's.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

// Makes stream, the complete raw deflate stream of the size bytes at
// data, a part that another can follow. False, leaving stream as it
// was, when the stream cannot be read back or does not give back exactly
// those bytes.
bool MakeFollowablePart(const uint8_t* data, size_t size, std::vector<uint8_t>& stream);

// Appends the size bytes at data to out as stored blocks of at most 65,535
// bytes each, starting on a byte boundary; the last is marked final when
// final is set (an empty final block when size is 0).
void AppendStoredBlocks(const uint8_t* data, size_t size, bool final, std::vector<uint8_t>& out);
