// The non-local return under the two recovery points of the program.
//
// The stub has no C runtime and no C++ exceptions, so it uses the compiler's
// own setjmp/longjmp pair, which saves only the frame, stack and resume
// address and needs no library. The host build uses the C library's pair,
// which the sanitizers understand. Either way the jump carries no value:
// the unwinding code travels in a global of the failure mechanism.
#pragma once

#if defined(_WIN32)
typedef void* PlatformJumpBuffer[5];
#define PLATFORM_SET_JUMP(buffer) __builtin_setjmp(buffer)
#define PLATFORM_LONG_JUMP(buffer) __builtin_longjmp(buffer, 1)
#else
#include <setjmp.h>
typedef jmp_buf PlatformJumpBuffer;
#define PLATFORM_SET_JUMP(buffer) setjmp(buffer)
#define PLATFORM_LONG_JUMP(buffer) longjmp(buffer, 1)
#endif
