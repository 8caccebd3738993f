// Members of a --zip archive whose CRC-32 and sizes follow their data in a
// data descriptor (general purpose bit 3), as archivers write them when
// they stream: the local header then holds zeros, or some of the values,
// and the descriptor comes with or without its signature (0x08074b50).
//
// The self-extractor takes a member's sizes and CRC-32 from its local
// header alone and, for bit 3, passes over 16 bytes behind the data. So
// the copy puts the central directory's values into the local header and
// drops the descriptor, clearing bit 3 in both headers. An encrypted
// member keeps bit 3: its encryption header's check byte is then the high
// byte of the modification time rather than of the CRC-32, and the
// program goes by the bit; it keeps a 16-byte descriptor with its
// signature, which the copy writes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "common/zip_format.h"

// The values the central directory gives a member.
struct MemberSizes {
  uint32_t crc;
  uint32_t packedSize;
  uint32_t unpackedSize;
};

struct DescriptorPlan {
  uint32_t sizeIn;    // the descriptor's bytes behind the data in the archive: 0, 12 or 16
  bool written;       // the copy has a 16-byte descriptor, signature first, behind the data
  bool clearsFlag;    // bit 3 is cleared in both of the member's headers in the copy
};

enum class DescriptorFault {
  NONE,
  LOCAL_DIFFERS,        // the local header holds values of its own, or disagrees on bit 0 or 3
  DESCRIPTOR_DIFFERS,   // no descriptor behind the data that holds the central directory's values
};

// Plans the copy of a member from its local header's fields, the central
// record's flags and values, and the bytes behind its data (available of
// them, at most DATA_DESCRIPTOR_SIZE looked at). Without bit 3 the local
// values must be the central ones; with it each local value may also be 0,
// and the descriptor must hold the central ones.
DescriptorFault PlanDescriptor(const LocalHeaderRecord& local, uint16_t centralFlags, const MemberSizes& central,
                               const uint8_t* behind, size_t available, DescriptorPlan* plan);

// The descriptor the copy writes for plan.written: signature, CRC-32,
// compressed size, uncompressed size.
void EncodeDescriptor(const MemberSizes& sizes, uint8_t (&descriptor)[DATA_DESCRIPTOR_SIZE]);
