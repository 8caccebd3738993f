// The version resource inside a stub image (a PE32 file): finding the one
// data entry of type RT_VERSION in its resource tree, reading the block
// it points to, and putting a new block in its place. The builder writes
// the user's fields into its copy of the stub this way, and info writes
// the fields it reads back into the shipped stub the same way, so that a
// stub the builder changed is still known as the shipped one.
//
// A new block goes where the old one was when it fits there; otherwise
// behind the last byte of the section that holds the old one, on 32
// bits. That section must end the file, and the block must end before
// the next section starts in memory: the image grows by whole blocks of
// its file alignment, and nothing else in it moves. The old block's
// bytes are cleared, and the PE checksum is computed again, as the
// linker computes it, over the whole image.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct VersionResourcePlace {
  size_t entry;     // file offset of the data entry: the block's RVA, size, code page
  size_t offset;    // file offset of the block
  uint32_t size;    // bytes in the block
};

// Finds image's version resource. Returns an empty text, or why there is
// none to be read: "the stub has no version resource", ...
std::string FindVersionResource(const std::vector<uint8_t>& image, VersionResourcePlace* place);

// The block at place.
std::vector<uint8_t> VersionResourceBlock(const std::vector<uint8_t>& image, const VersionResourcePlace& place);

// Puts block in place of image's version resource (see above). Returns an
// empty text, or why it cannot go in (the image is left as it was then);
// roomShort tells whether the reason is that block is too large for the
// room behind the section.
std::string PlaceVersionResource(std::vector<uint8_t>* image, const std::vector<uint8_t>& block, bool* roomShort);

// The PE checksum of image: its 16-bit little-endian words summed with the
// carries folded back in, the four bytes at field counted as zero, plus
// the image's length.
uint32_t PeChecksum(const std::vector<uint8_t>& image, size_t field);
