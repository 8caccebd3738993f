// The core's UTF-8 texts to the UTF-16 the system's wide calls take, and
// the system's answers back (see platform.h). Each call of the Win32 layer
// converts its texts into one of two buffers here and makes its call at
// once: the program has one thread, and no call of the layer makes
// another while its buffers are in use. Kept apart from the stack, where
// a few kilobytes in one frame would pass the guard page of a program
// built without stack probes.
#pragma once

#include <windows.h>

#include <stdint.h>

// The longest text the core hands to the system, in UTF-16 units with the
// zero: a formatted message (MESSAGE_BUFFER_SIZE bytes) or a path. A UTF-8
// text never takes more units than it has bytes.
constexpr int WIDE_TEXT_CAPACITY = 2048;

extern WCHAR WideFirst[WIDE_TEXT_CAPACITY];    // the call's first text
extern WCHAR WideSecond[WIDE_TEXT_CAPACITY];   // its second (a caption, a value)

// bytes in codePage into wide, which holds WIDE_TEXT_CAPACITY units,
// with the system converter's flags; the units written, the zero
// included, or 0 when the text does not fit or the flags refuse it: wide
// is then empty, so no cut text is ever used.
int CodePageToWide(UINT codePage, DWORD flags, const char* bytes, WCHAR* wide);
// UTF-8 text into wide the same way; returns wide.
WCHAR* ToWide(const char* text, WCHAR* wide);
// The same into WideFirst, where nearly every call's text goes: a call
// site that names no buffer carries no address (nor its relocation).
WCHAR* ToWideFirst(const char* text);
// wide into text, at most capacity bytes with the zero; the length in
// bytes, or capacity when it does not fit (text is then empty).
uint32_t FromWide(const WCHAR* wide, char* text, uint32_t capacity);
// The same from WideSecond, where the system's answers arrive.
uint32_t FromWideSecond(char* text, uint32_t capacity);
// The most UTF-16 units, with the zero, whose UTF-8 fits capacity bytes.
inline uint32_t UnitsFor(uint32_t capacity) { return (capacity - 1) / 3 + 1; }
