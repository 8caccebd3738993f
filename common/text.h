// Zero-terminated byte strings: length, bounded copy and append, compare,
// and the one bounded formatter through which every text with arguments
// goes. Nothing here ever writes past the capacity it is given; a text
// that does not fit is cut and still terminated.
#pragma once

#include <stdint.h>

uint32_t TextLength(const char* text);
// Copies source into destination (capacity bytes in all); returns the
// length copied.
uint32_t CopyText(char* destination, const char* source, uint32_t capacity);
// Appends source to the text already in destination (capacity bytes in all).
uint32_t AppendText(char* destination, const char* source, uint32_t capacity);
int CompareText(const char* a, const char* b);            // lstrcmpA-like: 0 when equal
// A-Z as a-z, every other byte as it is: the same in every locale and code page.
char LowerAscii(char c);
bool StartsWith(const char* text, const char* prefix, uint32_t length);
// The first length bytes of a and b are the same.
inline bool SameBytes(const uint8_t* a, const uint8_t* b, uint32_t length) {
  return StartsWith(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), length);
}
// Paths accept "\" and "/" as separators.
inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// The first separator of text, or its end (also for a text being cut
// into levels in place).
const char* NextSeparator(const char* text);
inline char* NextSeparator(char* text) {
  return const_cast<char*>(NextSeparator(static_cast<const char*>(text)));
}
// The first character of text that is not a separator.
const char* SkipSeparators(const char* text);
// The text is not empty and its last character is a separator.
bool EndsWithSeparator(const char* text);

// Formats as wsprintfA renders %s, %d, %u, %x, %lx, %08lx, %c and %%, into
// at most capacity bytes including the zero; a text that does not fit is
// cut before the character the cut falls in. Returns the length written.
// A number's field is at most 15 characters wide (the messages use 8).
uint32_t FormatText(char* out, uint32_t capacity, const char* format, ...);
uint32_t FormatTextList(char* out, uint32_t capacity, const char* format,
                        __builtin_va_list arguments);

#if !defined(_WIN32)
// ---- What the formatter took (host builds only) -------------------------------

// The host's handlers decide by a message's number and arguments, never by
// its text: while FormatTracing points at a trace, FormatTextList notes in
// it each argument it takes, in order, and where each line break of the
// format itself falls in the text it writes (a break that does not fit is
// not noted). Nothing of this is in the stub.
constexpr uint32_t FORMAT_TRACE_ARGUMENTS = 4;
constexpr uint32_t FORMAT_TRACE_BREAKS = 16;
struct FormatArgument {
  char conversion;    // 's', 'c', 'd', 'i', 'u' or 'x'
  const char* text;   // 's': the text as passed (null for a null pointer)
  uint32_t value;     // any other: the value
};
struct FormatTrace {
  uint32_t argumentCount;   // the first FORMAT_TRACE_ARGUMENTS are kept
  FormatArgument arguments[FORMAT_TRACE_ARGUMENTS];
  uint32_t breakCount;      // the first FORMAT_TRACE_BREAKS are kept
  uint32_t breaks[FORMAT_TRACE_BREAKS];
};
extern FormatTrace* FormatTracing;
#endif
