// Member compression through libdeflate, which compresses whole buffers;
// one compressor is kept per level for the whole build.
#include "tools/fardel-sfx/build/member_deflate.h"

#include "tools/fardel-sfx/build/compression_library.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

libdeflate_compressor* CompressorFor(int level) {
  static libdeflate_compressor* compressors[DEFLATE_LEVEL_MAX + 1] = {};
  if (!compressors[level]) {
    compressors[level] = Compression().libdeflate_alloc_compressor(level);
    if (!compressors[level]) Refuse(EXIT_UNREADABLE, "out of memory for the compressor");
  }
  return compressors[level];
}

}  // namespace

bool DeflateMember(const std::vector<uint8_t>& data, int level, std::vector<uint8_t>* packed) {
  packed->clear();
  if (data.empty() || level == DEFLATE_LEVEL_STORE) return false;
  libdeflate_compressor* compressor = CompressorFor(level);
  // Room for one byte less than the data: anything larger is stored.
  packed->resize(data.size() - 1);
  size_t size = Compression().libdeflate_deflate_compress(compressor, data.data(), data.size(),
                                                          packed->data(), packed->size());
  packed->resize(size);
  return size != 0;
}
