// The Win32 wrappers that the program calls from many places are kept out
// of line. Inlined by the whole-program step, each call site would carry
// the import's absolute address and its relocation; a call to the wrapper
// carries neither, and the wrapper carries them once. Wrappers called from
// one or two places stay inline, where they cost less.
#pragma once

#define PLATFORM_OUT_OF_LINE __attribute__((noinline))
