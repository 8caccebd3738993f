// Handing out member data (see member_data.h). A file read a second time
// has its CRC-32 taken again while it is handed out.
#include "tools/fardel-sfx/build/member_data.h"

#include <algorithm>

#include "common/zip_format.h"
#include "tools/fardel-sfx/build/compression_library.h"
#include "tools/fardel-sfx/shared/refuse.h"

namespace {

constexpr size_t PIECE_SIZE = 1 << 18;

// The last piece is out: a file read again must have ended where it did
// the first time, with the same CRC-32.
void EndSource(MemberData& data) {
  if (data.rereading) {
    if (std::fgetc(data.source) != EOF || data.rereadCrc != data.crc) RefuseChangedInput(data.path);
  }
  std::fclose(data.source);
  data.source = nullptr;
}

}  // namespace

void CheckInputSize(const std::string& path, uint64_t size) {
  if (size > ZIP_OFFSET_LIMIT) {
    RefuseFile(EXIT_UNSUPPORTED, path, std::to_string(size) + " bytes, at most " + std::to_string(ZIP_OFFSET_LIMIT) +
                                           " fit: ZIP64 is not supported");
  }
}

void RefuseChangedInput(const std::string& path) {
  RefuseFile(EXIT_UNREADABLE, path, "changed while it was read");
}

bool NextDataPiece(MemberData& data, std::vector<uint8_t>& piece) {
  if (data.left == 0) {
    if (data.source != nullptr) EndSource(data);
    return false;
  }
  if (data.source == nullptr) {
    piece = std::move(data.whole);
    data.left = 0;
    return true;
  }
  piece.resize(size_t(std::min<uint64_t>(PIECE_SIZE, data.left)));
  if (std::fread(piece.data(), 1, piece.size(), data.source) != piece.size()) {
    if (data.rereading) RefuseChangedInput(data.path);
    Refuse(EXIT_UNREADABLE, "cannot write " + data.outputName);
  }
  if (data.rereading) data.rereadCrc = uint32_t(Compression().crc32(data.rereadCrc, piece.data(), uInt(piece.size())));
  data.left -= piece.size();
  return true;
}
