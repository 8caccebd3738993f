// Member compression through libdeflate (see member_deflate.h). A
// compressor is not to be shared between threads, and one for the
// highest levels takes several megabytes, so each thread allocates one per
// level it uses, on first use, and frees them when it ends.
#include "tools/fardel-sfx/build/member_deflate.h"

#include "tools/fardel-sfx/build/compression_library.h"

namespace {

struct ThreadCompressors {
  libdeflate_compressor* byLevel[DEFLATE_LEVEL_MAX + 1] = {};
  ~ThreadCompressors() {
    for (libdeflate_compressor* compressor : byLevel) {
      if (compressor != nullptr) Compression().libdeflate_free_compressor(compressor);
    }
  }
};

libdeflate_compressor* CompressorFor(int level) {
  thread_local ThreadCompressors compressors;
  if (compressors.byLevel[level] == nullptr) {
    compressors.byLevel[level] = Compression().libdeflate_alloc_compressor(level);
  }
  return compressors.byLevel[level];
}

}  // namespace

DeflateOutcome DeflateBuffer(const uint8_t* data, size_t size, int level, std::vector<uint8_t>* packed) {
  packed->clear();
  if (size == 0) return DeflateOutcome::NOT_SMALLER;
  libdeflate_compressor* compressor = CompressorFor(level);
  if (compressor == nullptr) return DeflateOutcome::NO_MEMORY;
  // Room for one byte less than the data: anything larger is stored.
  packed->resize(size - 1);
  size_t written = Compression().libdeflate_deflate_compress(compressor, data, size, packed->data(), packed->size());
  packed->resize(written);
  if (written == 0) return DeflateOutcome::NOT_SMALLER;
  packed->shrink_to_fit();   // kept until the writer takes it: only what it holds
  return DeflateOutcome::DEFLATED;
}
