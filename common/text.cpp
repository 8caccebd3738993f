// Zero-terminated byte strings and the bounded formatter.
//
// The stub has no C runtime, so the few string operations the program needs
// are here, each bounded by the capacity of its destination. FormatText
// renders the conversions the program's messages use the way wsprintfA
// does, and cuts (never overruns) a text that does not fit.
#include "common/text.h"

uint32_t TextLength(const char* text) {
  uint32_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

uint32_t CopyText(char* destination, const char* source, uint32_t capacity) {
  char* cursor = destination;
  if (capacity != 0) {   // no room even for the zero: nothing is written
    char* const last = destination + capacity - 1;   // where the zero goes when the text is cut
    while (cursor < last && *source != 0) *cursor++ = *source++;
    *cursor = 0;
  }
  return static_cast<uint32_t>(cursor - destination);
}

uint32_t AppendText(char* destination, const char* source, uint32_t capacity) {
  uint32_t used = 0;
  while (used < capacity && destination[used] != 0) ++used;
  // A destination without a zero in its capacity leaves no room: nothing is copied.
  return used + CopyText(destination + used, source, capacity - used);
}

const char* NextSeparator(const char* text) {
  while (*text != 0 && !IsSeparator(*text)) ++text;
  return text;
}

const char* SkipSeparators(const char* text) {
  while (IsSeparator(*text)) ++text;
  return text;
}

// One forward pass, keeping the last character seen (none: the zero).
bool EndsWithSeparator(const char* text) {
  char last = 0;
  for (; *text != 0; ++text) last = *text;
  return IsSeparator(last);
}

int CompareText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(static_cast<uint8_t>(*a)) - static_cast<int>(static_cast<uint8_t>(*b));
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool StartsWith(const char* text, const char* prefix, uint32_t length) {
  for (; length != 0; --length) {
    if (*text++ != *prefix++) return false;
  }
  return true;
}

// ---- Formatter ---------------------------------------------------------------

// The widest number field (sign and padding included): a wider width is
// taken as this one.
constexpr uint32_t MAX_FIELD = 15;
// UTF-8: a character of several bytes starts with a byte from 0xC0 on and
// goes on with bytes 10xxxxxx.
constexpr uint8_t UTF8_FIRST_LEAD = 0xC0;
constexpr uint8_t UTF8_CONTINUATION_MASK = 0xC0;
constexpr uint8_t UTF8_CONTINUATION_BITS = 0x80;

static bool ContinuesCharacter(char c) {
  return (static_cast<uint8_t>(c) & UTF8_CONTINUATION_MASK) == UTF8_CONTINUATION_BITS;
}

// A number right-aligned at the end of field, with its sign and padding to
// width; returns where it starts.
static char* RenderNumber(char* field, uint32_t value, uint32_t base, bool negative,
                          uint32_t width, char pad) {
  if (width > MAX_FIELD) width = MAX_FIELD;
  char* const end = field + MAX_FIELD;
  char* const padded = end - width;   // where a number padded to width starts
  char* start = end;
  do {
    uint32_t digit = value % base;
    *--start = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    value /= base;
  } while (value != 0);
  if (pad == '0') {   // zeros go after the sign
    while (start - padded > (negative ? 1 : 0)) *--start = '0';
  }
  if (negative) *--start = '-';
  while (start > padded) *--start = ' ';
  return start;
}

#if !defined(_WIN32)
FormatTrace* FormatTracing = nullptr;

static void TraceArgument(char conversion, const char* text, uint32_t value) {
  if (FormatTracing == nullptr || FormatTracing->argumentCount == FORMAT_TRACE_ARGUMENTS) return;
  FormatTracing->arguments[FormatTracing->argumentCount++] = {conversion, text, value};
}

static void TraceBreak(uint32_t at) {
  if (FormatTracing == nullptr || FormatTracing->breakCount == FORMAT_TRACE_BREAKS) return;
  FormatTracing->breaks[FormatTracing->breakCount++] = at;
}
#endif

// Every conversion becomes a piece of text, so that literal characters,
// strings and numbers all leave through the one bounded copy: never more
// than capacity - 1 characters, then the zero.
uint32_t FormatTextList(char* out, uint32_t capacity, const char* format,
                        __builtin_va_list arguments) {
  if (capacity == 0) return 0;
  char* cursor = out;
  char* const last = out + capacity - 1;   // where the zero goes when the text is cut
  char field[MAX_FIELD];
  bool cut = false;             // a byte did not fit
  bool cutInCharacter = false;  // the first that did not fit went on with a character
  for (const char* p = format; *p != 0; ++p) {
    const char* piece = p;   // a literal character; "%%" and unknown conversions show one
    uint32_t pieceLength = 1;
    if (*p == '%') {
      ++p;
      char pad = ' ';
      if (*p == '0') pad = '0';
      uint32_t width = 0;
      while (*p >= '0' && *p <= '9') width = width * 10 + static_cast<uint32_t>(*p++ - '0');
      if (*p == 'l') ++p;
      piece = p;
      char conversion = *p;
      if (conversion == 0) {
        --p;   // a lone % (or width) at the end shows nothing: stop at the terminator
        pieceLength = 0;
      } else if (conversion == 'c') {
        field[0] = static_cast<char>(__builtin_va_arg(arguments, int));
        piece = field;
#if !defined(_WIN32)
        TraceArgument(conversion, nullptr, static_cast<uint8_t>(field[0]));
#endif
      } else if (conversion == 's') {
        piece = __builtin_va_arg(arguments, const char*);
#if !defined(_WIN32)
        TraceArgument(conversion, piece, 0);
#endif
        if (piece == nullptr) piece = "(null)";
        pieceLength = TextLength(piece);
      } else if (conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 'x') {
        uint32_t value = __builtin_va_arg(arguments, uint32_t);
#if !defined(_WIN32)
        TraceArgument(conversion, nullptr, value);
#endif
        bool negative = conversion < 'u' && static_cast<int32_t>(value) < 0;   // 'd' and 'i'
        piece = RenderNumber(field, negative ? 0u - value : value, conversion == 'x' ? 16 : 10,
                             negative, width, pad);
        pieceLength = static_cast<uint32_t>(field + MAX_FIELD - piece);
      }
    }
#if !defined(_WIN32)
    if (piece == p && *p == '\n' && cursor < last) TraceBreak(static_cast<uint32_t>(cursor - out));
#endif
    for (; pieceLength > 0; --pieceLength) {
      if (cursor < last) {
        *cursor++ = *piece;
      } else if (!cut) {
        cut = true;
        cutInCharacter = ContinuesCharacter(*piece);
      }
      ++piece;
    }
  }
  // A cut inside a UTF-8 character takes the part of it before the cut
  // along, back to and with its first byte; a cut between characters, or
  // a text that fits, keeps every character (and bytes that are no
  // character are kept as they are).
  if (cutInCharacter) {
    char* start = cursor;
    while (start > out && ContinuesCharacter(start[-1])) --start;
    if (start > out && static_cast<uint8_t>(start[-1]) >= UTF8_FIRST_LEAD) cursor = start - 1;
  }
  *cursor = 0;
  return static_cast<uint32_t>(cursor - out);
}

uint32_t FormatText(char* out, uint32_t capacity, const char* format, ...) {
  __builtin_va_list arguments;
  __builtin_va_start(arguments, format);
  uint32_t length = FormatTextList(out, capacity, format, arguments);
  __builtin_va_end(arguments);
  return length;
}
