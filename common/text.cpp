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
  if (capacity == 0) return 0;
  uint32_t length = 0;
  while (length + 1 < capacity && source[length] != 0) {
    destination[length] = source[length];
    ++length;
  }
  destination[length] = 0;
  return length;
}

uint32_t AppendText(char* destination, const char* source, uint32_t capacity) {
  uint32_t used = 0;
  while (used < capacity && destination[used] != 0) ++used;
  if (used >= capacity) return used;
  return used + CopyText(destination + used, source, capacity - used);
}

bool EndsWithSeparator(const char* text) {
  uint32_t length = TextLength(text);
  return length > 0 && IsSeparator(text[length - 1]);
}

int CompareText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(static_cast<uint8_t>(*a)) - static_cast<int>(static_cast<uint8_t>(*b));
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

int CompareTextIgnoringCase(const char* a, const char* b) {
  while (*a != 0 && LowerAscii(*a) == LowerAscii(*b)) {
    ++a;
    ++b;
  }
  return static_cast<int>(static_cast<uint8_t>(LowerAscii(*a))) -
         static_cast<int>(static_cast<uint8_t>(LowerAscii(*b)));
}

bool StartsWith(const char* text, const char* prefix, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

// ---- Formatter ---------------------------------------------------------------

// The output under construction: never more than capacity - 1 characters.
struct FormatSink {
  char* out;
  uint32_t capacity;
  uint32_t length;
};

static void PutChar(FormatSink* sink, char c) {
  if (sink->length + 1 < sink->capacity) sink->out[sink->length++] = c;
}

// Digits of value in the given base, most significant first, padded on the
// left to width with pad.
static void PutNumber(FormatSink* sink, uint32_t value, uint32_t base, bool negative,
                      uint32_t width, char pad) {
  constexpr uint32_t MAX_DIGITS = 10;   // 4294967295 has ten decimal digits
  char digits[MAX_DIGITS];
  uint32_t count = 0;
  do {
    uint32_t digit = value % base;
    digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    value /= base;
  } while (value != 0);
  uint32_t shown = count + (negative ? 1 : 0);
  if (negative && pad == '0') PutChar(sink, '-');
  for (; shown < width; ++shown) PutChar(sink, pad);
  if (negative && pad != '0') PutChar(sink, '-');
  while (count > 0) PutChar(sink, digits[--count]);
}

static void PutString(FormatSink* sink, const char* text) {
  if (text == nullptr) text = "(null)";
  while (*text != 0) PutChar(sink, *text++);
}

uint32_t FormatTextList(char* out, uint32_t capacity, const char* format,
                        __builtin_va_list arguments) {
  FormatSink sink = {out, capacity, 0};
  if (capacity == 0) return 0;
  for (const char* p = format; *p != 0; ++p) {
    if (*p != '%') {
      PutChar(&sink, *p);
      continue;
    }
    ++p;
    char pad = ' ';
    if (*p == '0') {
      pad = '0';
      ++p;
    }
    uint32_t width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + static_cast<uint32_t>(*p++ - '0');
    if (*p == 'l') ++p;
    switch (*p) {
      case 'd':
      case 'i': {
        int32_t value = __builtin_va_arg(arguments, int32_t);
        uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        PutNumber(&sink, magnitude, 10, value < 0, width, pad);
        break;
      }
      case 'u':
        PutNumber(&sink, __builtin_va_arg(arguments, uint32_t), 10, false, width, pad);
        break;
      case 'x':
        PutNumber(&sink, __builtin_va_arg(arguments, uint32_t), 16, false, width, pad);
        break;
      case 'c':
        PutChar(&sink, static_cast<char>(__builtin_va_arg(arguments, int)));
        break;
      case 's':
        PutString(&sink, __builtin_va_arg(arguments, const char*));
        break;
      case 0:
        --p;   // a lone % at the end: stop at the terminator
        break;
      default:
        PutChar(&sink, *p);   // "%%" and unknown conversions show the character
        break;
    }
  }
  out[sink.length] = 0;
  return sink.length;
}

uint32_t FormatText(char* out, uint32_t capacity, const char* format, ...) {
  __builtin_va_list arguments;
  __builtin_va_start(arguments, format);
  uint32_t length = FormatTextList(out, capacity, format, arguments);
  __builtin_va_end(arguments);
  return length;
}
