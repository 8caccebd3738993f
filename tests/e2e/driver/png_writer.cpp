// The PNG container (see png_writer.h): signature, IHDR, one IDAT holding
// a zlib stream of stored blocks, IEND; every chunk with its CRC-32 and
// the zlib stream with its Adler-32.
#include "png_writer.h"
#include <cstdio>

namespace {
constexpr size_t kStoredBlockMax = 65535;
constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

using Bytes = std::string;

void PutBig32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Works bit by bit without a table: 0 minus the low bit is either all ones or zero, so the
// polynomial is applied only when the bit shifted out was 1.
uint32_t Crc32(const Bytes& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Reducing after every byte keeps both sums below 65521, so they cannot overflow. The single byte
// 97 gives low 98 and high 98, thus 0x00620062; empty data gives 1.
uint32_t Adler32(const Bytes& data) {
  uint32_t low = 1, high = 0;
  for (unsigned char byte : data) {
    low = (low + byte) % 65521;
    high = (high + low) % 65521;
  }
  return (high << 16) | low;
}

void PutChunk(Bytes& out, const char* type, const Bytes& body) {
  PutBig32(out, static_cast<uint32_t>(body.size()));
  // The CRC covers the type and the body but not the length, so these two are joined first.
  Bytes typed = Bytes(type, 4) + body;
  out += typed;
  PutBig32(out, Crc32(typed));
}

Bytes RawRows(const Pixels& image) {  // each row: filter byte 0, then RGB
  Bytes rows;
  rows.reserve(static_cast<size_t>(image.height) * (1 + 3 * image.width));
  for (int y = 0; y < image.height; ++y) {
    rows += '\0';
    for (int x = 0; x < image.width; ++x) {
      uint32_t pixel = image.At(x, y);
      rows += static_cast<char>((pixel >> 16) & 0xFF);
      rows += static_cast<char>((pixel >> 8) & 0xFF);
      rows += static_cast<char>(pixel & 0xFF);
    }
  }
  return rows;
}

Bytes StoredZlib(const Bytes& data) {
  Bytes out("\x78\x01", 2);
  size_t done = 0;
  // The body runs at least once, so even empty data gets a final block, which the stream needs to
  // end properly.
  do {
    // For example, 70000 bytes become a block of 65535 with flag 0 and one of 4465 with flag 1.
    size_t size = data.size() - done < kStoredBlockMax ? data.size() - done : kStoredBlockMax;
    bool last = done + size == data.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(size & 0xFF);
    out += static_cast<char>(size >> 8);
    // The length is followed by its complement, both low byte first: 4465 is 0x1171, written as 71
    // 11 8E EE.
    out += static_cast<char>(~size & 0xFF);
    out += static_cast<char>((~size >> 8) & 0xFF);
    out.append(data, done, size);
    done += size;
  } while (done < data.size());
  PutBig32(out, Adler32(data));
  return out;
}

}  // namespace

bool WritePng(const Pixels& image, const std::wstring& path) {
  Bytes header;
  PutBig32(header, static_cast<uint32_t>(image.width));
  PutBig32(header, static_cast<uint32_t>(image.height));
  // The explicit length keeps the zero bytes, which would otherwise end the string early.
  header += Bytes("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  Bytes file(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", StoredZlib(RawRows(image)));
  PutChunk(file, "IEND", Bytes());
  FILE* out = _wfopen(path.c_str(), L"wb");
  if (!out) return false;
  bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // Closing comes first in the expression so that it happens even after a short write; it can also
  // report buffered data that failed to reach the disk.
  return std::fclose(out) == 0 && written;
}
