// Host text encoding: the conversions a Windows system makes of member
// names and trailer texts, in the code pages chosen for it
// (code_pages.cpp), into the UTF-8 the core and the host's files use.
//
// A name without the UTF-8 flag is judged as the Win32 layer judges it:
// decoded in the OEM code page when the ANSI code page holds each of its
// characters exactly, else its bytes decoded in the ANSI code page. Bytes
// a code page does not define are decoded as Windows decodes them: in a
// single-byte code page as the Latin-1 character of the same number, in a
// double-byte one as the code page's default character. Upper case is the
// C library's simple mapping of the Unicode character database, which is
// what the file system's table is made from.
//
// Names come one per member, thousands of them in a large archive, so the
// answers the converters give for single bytes are asked once per code
// page and kept in tables: what each byte decodes to alone, and whether
// the ANSI code page holds every ASCII character. A byte that starts a
// longer character, and any character beyond ASCII, still goes through
// the converter, so every text converts as it did byte by byte.
#include <errno.h>
#include <iconv.h>
#include <locale.h>
#include <string.h>
#include <wctype.h>

#include <string>

#include "platform/utf8.h"
#include "platform/posix/posix_state.h"

namespace {

constexpr uint32_t UNICODE_REPLACEMENT = 0xFFFD;
constexpr uint32_t KATAKANA_MIDDLE_DOT = 0x30FB;   // code page 932's default character
constexpr uint32_t QUESTION_MARK = 0x3F;           // the other double-byte code pages'
constexpr uint32_t JAPANESE_CODE_PAGE = 932;
constexpr uint32_t LONGEST_CODE_PAGE_CHARACTER = 2;   // bytes of a double-byte character
constexpr uint32_t UTF32_UNIT = 4;

constexpr uint32_t BYTE_VALUES = 256;
constexpr uint32_t ASCII_END = 0x80;
// A byte of a decoding table that the converter must be asked about in
// its place: it starts a character of more bytes, or decodes to nothing
// alone.
constexpr uint32_t ASK_CONVERTER = 0xFFFFFFFF;

// What each byte decodes to on its own, once the table is filled.
struct ByteTable {
  bool filled = false;
  uint32_t codePoints[BYTE_VALUES];
};

iconv_t OemDecoder = reinterpret_cast<iconv_t>(-1);
iconv_t AnsiDecoder = reinterpret_cast<iconv_t>(-1);
iconv_t AnsiEncoder = reinterpret_cast<iconv_t>(-1);
ByteTable OemBytes;
ByteTable AnsiBytes;
enum class AsciiHeld { Unknown, Yes, No };
AsciiHeld AnsiHoldsAscii = AsciiHeld::Unknown;

void Close(iconv_t* converter) {
  if (*converter != reinterpret_cast<iconv_t>(-1)) iconv_close(*converter);
  *converter = reinterpret_cast<iconv_t>(-1);
}

iconv_t Open(iconv_t* converter, const char* to, const char* from) {
  if (*converter == reinterpret_cast<iconv_t>(-1)) *converter = iconv_open(to, from);
  return *converter;
}

bool IsDoubleByte(uint32_t codePage) { return codePage >= JAPANESE_CODE_PAGE && codePage <= 950; }

// PutUtf8 of a character beyond ASCII.
bool PutLongUtf8(uint32_t codePoint, char* text, uint32_t capacity, uint32_t* length) {
  char bytes[4];
  uint32_t size;
  if (codePoint < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    bytes[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    size = 2;
  } else if (codePoint < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    bytes[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    size = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    bytes[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    size = 4;
  }
  if (*length + size >= capacity) return false;
  for (uint32_t i = 0; i < size; ++i) text[(*length)++] = bytes[i];
  return true;
}

// Appends one code point as UTF-8 if it fits before the zero; false when
// it does not. Most characters of most names are ASCII: one byte, put
// where the caller puts it, without a call.
inline bool PutUtf8(uint32_t codePoint, char* text, uint32_t capacity, uint32_t* length) {
  if (codePoint >= ASCII_END) return PutLongUtf8(codePoint, text, capacity, length);
  if (*length + 1 >= capacity) return false;
  text[(*length)++] = static_cast<char>(codePoint);
  return true;
}

// The next character of a code page text: its code point and the bytes it
// took; a byte the code page does not define decodes as Windows decodes it.
uint32_t DecodeOne(iconv_t decoder, uint32_t codePage, const char* bytes, uint32_t* codePoint) {
  for (uint32_t size = 1; size <= LONGEST_CODE_PAGE_CHARACTER && bytes[size - 1] != 0; ++size) {
    char* in = const_cast<char*>(bytes);
    size_t inLeft = size;
    char unit[UTF32_UNIT];
    char* out = unit;
    size_t outLeft = sizeof(unit);
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    if (iconv(decoder, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && outLeft == 0) {
      const uint8_t* u = reinterpret_cast<const uint8_t*>(unit);
      *codePoint = u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
      return size;
    }
    if (errno != EINVAL) break;   // not a character cut short: a byte the code page lacks
  }
  uint8_t byte = static_cast<uint8_t>(bytes[0]);
  if (!IsDoubleByte(codePage)) {
    *codePoint = byte;
  } else {
    *codePoint = codePage == JAPANESE_CODE_PAGE ? KATAKANA_MIDDLE_DOT : QUESTION_MARK;
  }
  return 1;
}

// The code point of one byte alone, as DecodeOne finds it whatever byte
// follows; ASK_CONVERTER when a following byte could change the answer
// (the byte starts a longer character) or the converter gives no
// character for it.
uint32_t DecodeByteAlone(iconv_t decoder, uint32_t codePage, uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  char* from = in;
  size_t inLeft = sizeof(in);
  char unit[UTF32_UNIT];
  char* out = unit;
  size_t outLeft = sizeof(unit);
  iconv(decoder, nullptr, nullptr, nullptr, nullptr);
  if (iconv(decoder, &from, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) {
    if (outLeft != 0) return ASK_CONVERTER;
    const uint8_t* u = reinterpret_cast<const uint8_t*>(unit);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
  }
  if (errno == EINVAL) return ASK_CONVERTER;
  char lone[2] = {static_cast<char>(byte), 0};
  uint32_t codePoint;
  DecodeOne(decoder, codePage, lone, &codePoint);   // the code page lacks it: decoded as Windows does
  return codePoint;
}

void FillByteTable(ByteTable& table, iconv_t decoder, uint32_t codePage) {
  if (table.filled) return;
  table.codePoints[0] = ASK_CONVERTER;   // the text's end, never looked up
  for (uint32_t byte = 1; byte < BYTE_VALUES; ++byte) {
    table.codePoints[byte] = DecodeByteAlone(decoder, codePage, static_cast<uint8_t>(byte));
  }
  table.filled = true;
}

// A code page text in UTF-8, cut at capacity between characters.
void Decode(ByteTable& table, iconv_t decoder, uint32_t codePage, const char* bytes, char* text, uint32_t capacity) {
  FillByteTable(table, decoder, codePage);
  uint32_t length = 0;
  while (*bytes != 0) {
    uint32_t codePoint = table.codePoints[static_cast<uint8_t>(*bytes)];
    uint32_t size = 1;
    if (codePoint == ASK_CONVERTER) size = DecodeOne(decoder, codePage, bytes, &codePoint);
    if (!PutUtf8(codePoint, text, capacity, &length)) break;
    bytes += size;
  }
  text[length] = 0;
}

// UTF-8 as it is, each malformed byte as U+FFFD, as the system's UTF-8
// decoder makes it.
void CopyUtf8(const char* bytes, char* text, uint32_t capacity) {
  uint32_t length = 0;
  while (*bytes != 0) {
    uint32_t codePoint;
    uint32_t size = Utf8Character(bytes, &codePoint);
    if (size == 0) {
      codePoint = UNICODE_REPLACEMENT;
      size = 1;
    }
    if (!PutUtf8(codePoint, text, capacity, &length)) break;
    bytes += size;
  }
  text[length] = 0;
}

bool IsAscii(const char* text) {
  for (; *text != 0; ++text) {
    if (static_cast<uint8_t>(*text) >= ASCII_END) return false;
  }
  return true;
}

bool Encodes(iconv_t encoder, const char* text);

// Whether the ANSI code page holds every ASCII character, asked once.
bool AnsiHoldsEveryAscii(iconv_t encoder) {
  if (AnsiHoldsAscii == AsciiHeld::Unknown) {
    char ascii[ASCII_END];
    for (uint32_t c = 1; c < ASCII_END; ++c) ascii[c - 1] = static_cast<char>(c);
    ascii[ASCII_END - 1] = 0;
    AnsiHoldsAscii = Encodes(encoder, ascii) ? AsciiHeld::Yes : AsciiHeld::No;
  }
  return AnsiHoldsAscii == AsciiHeld::Yes;
}

// Every character of the UTF-8 text has an exact form in the ANSI code
// page (the converter refuses, rather than approximates, one it lacks).
bool AnsiHoldsExactly(const char* text) {
  iconv_t encoder = Open(&AnsiEncoder, AnsiConverterName(), "UTF-8");
  if (encoder == reinterpret_cast<iconv_t>(-1)) return false;
  if (IsAscii(text) && AnsiHoldsEveryAscii(encoder)) return true;
  return Encodes(encoder, text);
}

bool Encodes(iconv_t encoder, const char* text) {
  char* in = const_cast<char*>(text);
  size_t inLeft = strlen(text);
  char scratch[64];
  iconv(encoder, nullptr, nullptr, nullptr, nullptr);
  while (inLeft != 0) {
    char* out = scratch;
    size_t outLeft = sizeof(scratch);
    if (iconv(encoder, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) && errno != E2BIG) return false;
  }
  return true;
}

locale_t UnicodeLocale() {
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return locale;
}

}  // namespace

uint32_t PosixUtf16Units(const char* text) {
  constexpr uint32_t FIRST_SUPPLEMENTARY = 0x10000;   // from here on two units
  uint32_t units = 0;
  while (*text != 0) {
    uint32_t codePoint = 0;
    uint32_t size = Utf8Character(text, &codePoint);
    units += codePoint >= FIRST_SUPPLEMENTARY ? 2 : 1;
    text += size != 0 ? size : 1;
  }
  return units;
}

void ResetCodePageConverters() {
  Close(&OemDecoder);
  Close(&AnsiDecoder);
  Close(&AnsiEncoder);
  OemBytes.filled = AnsiBytes.filled = false;
  AnsiHoldsAscii = AsciiHeld::Unknown;
}

void PlatformOemNameToText(const char* name, char* text, uint32_t capacity) {
  iconv_t oem = Open(&OemDecoder, "UTF-32LE", OemConverterName());
  uint32_t oemPage = PosixOemCodePage() == POSIX_UTF8_CODE_PAGE ? 437 : PosixOemCodePage();
  Decode(OemBytes, oem, oemPage, name, text, capacity);
  if (PosixAnsiCodePage() == POSIX_UTF8_CODE_PAGE || AnsiHoldsExactly(text)) return;
  PlatformAnsiToText(name, text, capacity);
}

int PlatformIsUtf8(const char* text) { return IsValidUtf8(text) ? 1 : 0; }

void PlatformAnsiToText(const char* ansi, char* text, uint32_t capacity) {
  if (PosixAnsiCodePage() == POSIX_UTF8_CODE_PAGE) {
    CopyUtf8(ansi, text, capacity);
    return;
  }
  Decode(AnsiBytes, Open(&AnsiDecoder, "UTF-32LE", AnsiConverterName()), PosixAnsiCodePage(), ansi, text, capacity);
}

namespace {

// The upper case of each ASCII character, from the same mapping as the rest.
const char* AsciiUpperCase() {
  static char table[ASCII_END];
  static bool filled = false;
  if (!filled) {
    for (uint32_t c = 0; c < ASCII_END; ++c) {
      table[c] = static_cast<char>(towupper_l(static_cast<wint_t>(c), UnicodeLocale()));
    }
    filled = true;
  }
  return table;
}

// An ASCII text's upper case stays ASCII, one byte for one, so it can be
// written over the source as it is read.
bool UpperCaseAscii(const char* source, char* upper, uint32_t capacity) {
  if (!IsAscii(source)) return false;
  const char* table = AsciiUpperCase();
  uint32_t length = 0;
  for (; source[length] != 0 && length + 1 < capacity; ++length) {
    upper[length] = table[static_cast<uint8_t>(source[length])];
  }
  upper[length] = 0;
  return true;
}

}  // namespace

void PlatformUpperCase(const char* source, char* upper, uint32_t capacity) {
  if (UpperCaseAscii(source, upper, capacity)) return;
  std::string copy = source;   // upper may be the source itself
  const char* text = copy.c_str();
  uint32_t length = 0;
  while (*text != 0) {
    uint32_t codePoint;
    uint32_t size = Utf8Character(text, &codePoint);
    if (size == 0) {   // a malformed byte stands for itself
      if (length + 1 >= capacity) break;
      upper[length++] = *text++;
      continue;
    }
    uint32_t mapped = static_cast<uint32_t>(towupper_l(static_cast<wint_t>(codePoint), UnicodeLocale()));
    if (!PutUtf8(mapped, upper, capacity, &length)) break;
    text += size;
  }
  upper[length] = 0;
}
