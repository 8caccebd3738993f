// The compression libraries' functions that building calls, looked up in
// the shared libraries by their sonames the first time a build needs one.
//
// Only build compresses, reads its compressed chunks back and takes
// CRC-32s through these libraries; extract, test and info run on the
// program's own code and never load them, which keeps their mapping,
// relocation and first page touches out of every unpacking run. The executable therefore does not name them as
// needed libraries; the package names them in its Depends instead, from a
// program linked against the same functions (packaging/library_symbols.cpp).
#pragma once

#include <libdeflate.h>
#include <zlib.h>

// The shared libraries, by soname.
constexpr const char LIBDEFLATE_SONAME[] = "libdeflate.so.0";
constexpr const char ZLIB_SONAME[] = "libz.so.1";

// Every function used, with the soname of its library: the one list that
// both the table and the package's symbol program are made from.
#define FARDEL_COMPRESSION_FUNCTIONS(FUNCTION)             \
  FUNCTION(LIBDEFLATE_SONAME, libdeflate_alloc_compressor) \
  FUNCTION(LIBDEFLATE_SONAME, libdeflate_deflate_compress) \
  FUNCTION(LIBDEFLATE_SONAME, libdeflate_free_compressor)  \
  FUNCTION(ZLIB_SONAME, crc32)                             \
  FUNCTION(ZLIB_SONAME, crc32_combine)                     \
  FUNCTION(ZLIB_SONAME, inflateInit2_)                     \
  FUNCTION(ZLIB_SONAME, inflate)                           \
  FUNCTION(ZLIB_SONAME, inflatePrime)                      \
  FUNCTION(ZLIB_SONAME, inflateEnd)

// One entry per function, named and typed as the library declares it.
struct CompressionFunctions {
#define FARDEL_COMPRESSION_ENTRY(soname, name) decltype(&::name) name;
  FARDEL_COMPRESSION_FUNCTIONS(FARDEL_COMPRESSION_ENTRY)
#undef FARDEL_COMPRESSION_ENTRY
};

// The table, both libraries loaded and every function found on the first
// call. A library that cannot be loaded, or lacks a function, is a
// failure of the environment: refused (EXIT_UNREADABLE) as
// "SONAME: cannot be loaded: " and the loader's reason.
const CompressionFunctions& Compression();
