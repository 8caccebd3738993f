// The plan of a member's copy by its data descriptor (see
// descriptor_members.h). A descriptor may begin with its signature or not;
// as a CRC-32 can equal the signature, the signed form is taken when its
// values are the central ones, else the unsigned form when its are.
#include "tools/fardel-sfx/build/descriptor_members.h"

#include "common/byte_order.h"

namespace {

constexpr uint32_t UNSIGNED_DESCRIPTOR_SIZE = DATA_DESCRIPTOR_SIZE - ZIP_SIGNATURE_SIZE;
constexpr uint32_t DESCRIPTOR_CRC = 0;   // in the unsigned form
constexpr uint32_t DESCRIPTOR_PACKED_SIZE = 4;
constexpr uint32_t DESCRIPTOR_UNPACKED_SIZE = 8;
constexpr uint16_t COPIED_FLAGS = ZIP_FLAG_ENCRYPTED | ZIP_FLAG_DATA_DESCRIPTOR;

bool HoldsSizes(const uint8_t* fields, const MemberSizes& sizes) {
  return GetLe32(fields + DESCRIPTOR_CRC) == sizes.crc && GetLe32(fields + DESCRIPTOR_PACKED_SIZE) == sizes.packedSize &&
         GetLe32(fields + DESCRIPTOR_UNPACKED_SIZE) == sizes.unpackedSize;
}

// A local value agrees when it is the central one, or, with bit 3, 0:
// streaming writers leave what they do not know yet as 0.
bool Agrees(uint32_t local, uint32_t central, bool descriptor) {
  return local == central || (descriptor && local == 0);
}

// The descriptor's size behind the data; 0 when none holds the values.
uint32_t DescriptorSizeIn(const MemberSizes& central, const uint8_t* behind, size_t available) {
  if (available >= DATA_DESCRIPTOR_SIZE && GetLe32(behind) == ZIP_DATA_DESCRIPTOR_SIGNATURE &&
      HoldsSizes(behind + ZIP_SIGNATURE_SIZE, central)) {
    return DATA_DESCRIPTOR_SIZE;
  }
  if (available >= UNSIGNED_DESCRIPTOR_SIZE && HoldsSizes(behind, central)) return UNSIGNED_DESCRIPTOR_SIZE;
  return 0;
}

}  // namespace

DescriptorFault PlanDescriptor(const LocalHeaderRecord& local, uint16_t centralFlags, const MemberSizes& central,
                               const uint8_t* behind, size_t available, DescriptorPlan* plan) {
  bool descriptor = (local.Flags & ZIP_FLAG_DATA_DESCRIPTOR) != 0;
  bool encrypted = (local.Flags & ZIP_FLAG_ENCRYPTED) != 0;
  if (((local.Flags ^ centralFlags) & COPIED_FLAGS) != 0 || !Agrees(local.Crc32, central.crc, descriptor) ||
      !Agrees(local.CompressedSize, central.packedSize, descriptor) ||
      !Agrees(local.UncompressedSize, central.unpackedSize, descriptor)) {
    return DescriptorFault::LOCAL_DIFFERS;
  }
  *plan = DescriptorPlan{0, false, false};
  if (!descriptor) return DescriptorFault::NONE;
  plan->sizeIn = DescriptorSizeIn(central, behind, available);
  if (plan->sizeIn == 0) return DescriptorFault::DESCRIPTOR_DIFFERS;
  plan->written = encrypted;
  plan->clearsFlag = !encrypted;
  return DescriptorFault::NONE;
}

void EncodeDescriptor(const MemberSizes& sizes, uint8_t (&descriptor)[DATA_DESCRIPTOR_SIZE]) {
  PutLe32(descriptor, ZIP_DATA_DESCRIPTOR_SIGNATURE);
  uint8_t* fields = descriptor + ZIP_SIGNATURE_SIZE;
  PutLe32(fields + DESCRIPTOR_CRC, sizes.crc);
  PutLe32(fields + DESCRIPTOR_PACKED_SIZE, sizes.packedSize);
  PutLe32(fields + DESCRIPTOR_UNPACKED_SIZE, sizes.unpackedSize);
}
