// Reading and coding member data (see member_data.h). Both ways take the
// CRC-32 while reading and count progress by the bytes read.
#include "tools/fardel-sfx/build/member_data.h"

#include <sys/stat.h>

#include <algorithm>

#include "common/zip_format.h"
#include "tools/fardel-sfx/build/build_progress.h"
#include "tools/fardel-sfx/build/compression_library.h"
#include "tools/fardel-sfx/build/member_deflate.h"
#include "tools/fardel-sfx/shared/refuse.h"
#include "tools/fardel-sfx/build/temporary_output.h"

namespace {

constexpr size_t PIECE_SIZE = 1 << 18;
constexpr int RAW_DEFLATE_WINDOW_BITS = -15;   // negative: no zlib wrapper; 15: the 32 KiB window
constexpr int ZLIB_MEMORY_LEVEL = 9;            // the largest hash tables, for the smallest output

struct InputFile {
  std::string path;
  std::FILE* file;
  uint64_t size;   // when it was opened
};

[[noreturn]] void RefuseChanged(const std::string& path) {
  RefuseFile(EXIT_UNREADABLE, path, "changed while it was read");
}

InputFile OpenInput(const std::string& path) {
  InputFile input{path, std::fopen(path.c_str(), "rb"), 0};
  struct stat info;
  if (input.file == nullptr || ::fstat(fileno(input.file), &info) != 0) {
    RefuseSystemError(EXIT_UNREADABLE, path);
  }
  input.size = uint64_t(info.st_size);
  CheckInputSize(path, input.size);
  return input;
}

// Reads count bytes, all of which the file must still hold.
void ReadPiece(InputFile& input, uint8_t* bytes, size_t count) {
  size_t got = std::fread(bytes, 1, count, input.file);
  if (std::ferror(input.file)) RefuseSystemError(EXIT_UNREADABLE, input.path);
  if (got != count) RefuseChanged(input.path);
}

void CheckInputEnds(InputFile& input) {
  if (std::fgetc(input.file) != EOF) RefuseChanged(input.path);
}

MemberData DataOf(uint16_t method, uint32_t crc, const InputFile& input, uint64_t packed, const std::string& outputName) {
  return MemberData{method, crc, uint32_t(input.size), uint32_t(packed), {}, nullptr, packed, false, 0, input.path,
                    outputName};
}

MemberData WholeMember(InputFile& input, int level, const std::string& outputName) {
  std::vector<uint8_t> bytes(input.size);
  ReadPiece(input, bytes.data(), bytes.size());
  CheckInputEnds(input);
  std::fclose(input.file);
  AdvanceProgress(bytes.size());
  uint32_t crc = uint32_t(Compression().crc32(0L, bytes.data(), uInt(bytes.size())));
  std::vector<uint8_t> packed;
  bool deflated = DeflateMember(bytes, level, &packed);
  MemberData data = DataOf(deflated ? ZIP_METHOD_DEFLATED : ZIP_METHOD_STORED, crc, input,
                           deflated ? packed.size() : bytes.size(), outputName);
  data.whole = deflated ? std::move(packed) : std::move(bytes);
  return data;
}

// Runs the stream over size bytes at bytes (flush Z_FINISH at the end),
// writing what it gives into scratch; gives the number of bytes written.
uint64_t DeflatePiece(z_stream& stream, uint8_t* bytes, size_t size, int flush, std::vector<uint8_t>& out,
                      std::FILE* scratch, const std::string& outputName) {
  stream.next_in = bytes;
  stream.avail_in = uInt(size);
  uint64_t written = 0;
  do {
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    Compression().deflate(&stream, flush);
    size_t produced = out.size() - stream.avail_out;
    if (std::fwrite(out.data(), 1, produced, scratch) != produced) RefuseSystemError(EXIT_UNREADABLE, outputName);
    written += produced;
  } while (stream.avail_out == 0);
  return written;
}

MemberData StreamedMember(InputFile& input, int level, const std::string& outputName) {
  bool deflating = level != DEFLATE_LEVEL_STORE;
  z_stream stream = {};
  std::FILE* scratch = nullptr;
  if (deflating) {
    scratch = CreateScratchFile(outputName);
    // deflateInit2 as zlib.h defines it: with the version and stream size
    // the library checks against its own.
    if (Compression().deflateInit2_(&stream, std::min(level, Z_BEST_COMPRESSION), Z_DEFLATED, RAW_DEFLATE_WINDOW_BITS,
                                    ZLIB_MEMORY_LEVEL, Z_DEFAULT_STRATEGY, ZLIB_VERSION, int(sizeof(z_stream))) != Z_OK) {
      Refuse(EXIT_UNREADABLE, "out of memory for the compressor");
    }
  }
  std::vector<uint8_t> in(PIECE_SIZE), out(PIECE_SIZE);
  uint32_t crc = 0;
  uint64_t packed = 0;
  for (uint64_t done = 0; done < input.size;) {
    size_t size = size_t(std::min<uint64_t>(PIECE_SIZE, input.size - done));
    ReadPiece(input, in.data(), size);
    crc = uint32_t(Compression().crc32(crc, in.data(), uInt(size)));
    done += size;
    AdvanceProgress(size);
    if (deflating) {
      packed += DeflatePiece(stream, in.data(), size, done == input.size ? Z_FINISH : Z_NO_FLUSH, out, scratch, outputName);
    }
  }
  CheckInputEnds(input);
  if (deflating) Compression().deflateEnd(&stream);
  if (deflating && packed < input.size) {
    std::fclose(input.file);
    if (std::fflush(scratch) != 0 || std::fseek(scratch, 0, SEEK_SET) != 0) RefuseSystemError(EXIT_UNREADABLE, outputName);
    MemberData data = DataOf(ZIP_METHOD_DEFLATED, crc, input, packed, outputName);
    data.source = scratch;
    return data;
  }
  if (scratch != nullptr) std::fclose(scratch);
  if (std::fseek(input.file, 0, SEEK_SET) != 0) RefuseSystemError(EXIT_UNREADABLE, input.path);
  MemberData data = DataOf(ZIP_METHOD_STORED, crc, input, input.size, outputName);
  data.source = input.file;
  data.rereading = true;
  return data;
}

// The last piece is out: a file read again must have ended where it did
// the first time, with the same CRC-32.
void EndSource(MemberData& data) {
  if (data.rereading) {
    InputFile input{data.path, data.source, data.unpackedSize};
    CheckInputEnds(input);
    if (data.rereadCrc != data.crc) RefuseChanged(data.path);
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

MemberData PrepareMemberData(const MemberSource& member, int level, const std::string& outputName) {
  if (member.directory) return MemberData{ZIP_METHOD_STORED, 0, 0, 0, {}, nullptr, 0, false, 0, member.path, outputName};
  InputFile input = OpenInput(member.path);
  if (input.size <= WHOLE_MEMBER_MAX) return WholeMember(input, level, outputName);
  return StreamedMember(input, level, outputName);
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
    if (data.rereading) RefuseChanged(data.path);
    Refuse(EXIT_UNREADABLE, "cannot write " + data.outputName);
  }
  if (data.rereading) data.rereadCrc = uint32_t(Compression().crc32(data.rereadCrc, piece.data(), uInt(piece.size())));
  data.left -= piece.size();
  return true;
}
