# Stub build: sfxstub.exe, a 32-bit Windows GUI program with no C runtime,
# no exceptions and no RTTI, entered at ProgramEntry, importing only system
# DLLs. Small is a feature: every self-extracting file carries it.
# Zero-initialised globals stay in .bss (no file space) only without
# -fdata-sections, which MinGW GCC turns into .data$ sections.
# Whole-program optimisation and the Win32 stack alignment of 4 bytes (the
# stub uses no SSE) keep the code small; so do -Oz and keeping functions
# called from one place out of line (inlined, they make large callers save
# and reload more registers): 692 bytes less than -Os, and a large member
# unpacks under Wine in the same processor time. Three of the compiler's
# transformations make this program larger even at -Oz and are switched
# off: the loop optimiser (induction variables, invariant motion, loop
# copies), sibling calls (a tail call must first undo the caller's frame)
# and the merging of equal block tails; 272 bytes together, and a large
# member unpacks under Wine in the same processor time. Arrays keep the
# alignment their type needs, without the padding to 32 bytes that only
# vector code could use (136 bytes). Without value-range propagation,
# the forward propagation of register values and the search for functions
# free of side effects the program is 36 bytes smaller; the loops that run
# per byte change by 3 bytes at the most.
# The image is what current Windows expects of a program that reads
# downloaded data: relocatable (a base relocation table, so that the loader
# may place it anywhere), data never executed, no exception handlers (the
# stub has none, so none can be planted), and aware of terminal servers.
set(STUB_COMPILE_OPTIONS
  -Oz -fno-inline-functions-called-once -fno-tree-loop-optimize -fno-optimize-sibling-calls -fno-tree-tail-merge
  -fno-tree-vrp -fno-forward-propagate -fno-ipa-pure-const
  -malign-data=abi -flto -mpreferred-stack-boundary=2 -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-threadsafe-statics -fno-stack-protector -fno-stack-check -mno-stack-arg-probe
  -ffunction-sections -fno-ident -fomit-frame-pointer
  -Wall -Wextra -Wno-unused-parameter)
set(STUB_LINK_OPTIONS
  -Oz -fno-inline-functions-called-once -fno-tree-loop-optimize -fno-optimize-sibling-calls -fno-tree-tail-merge
  -fno-tree-vrp -fno-forward-propagate -fno-ipa-pure-const
  -malign-data=abi -flto -nostdlib -nostartfiles -static
  -Wl,-e,_ProgramEntry -Wl,--subsystem,windows
  -Wl,--gc-sections -Wl,-s
  -Wl,--no-insert-timestamp
  -Wl,--dynamicbase -Wl,--enable-reloc-section -Wl,--nxcompat -Wl,--no-seh -Wl,--tsaware
  -Wl,--file-alignment,512 -Wl,--section-alignment,4096
  -Wl,--enable-stdcall-fixup
  -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/stub-sections.ld)

# Only bench.sh sets this, for a second stub in its own build folder that
# measures what the message-queue check after each write costs.
option(FARDEL_BENCH_NO_CANCEL_CHECK "Benchmark-only stub without the check after each write" OFF)

fardel_sources(UI_SOURCES ui)
# The window procedures and dialog handlers are straight runs of calls to
# the system: splitting a function to inline its head into callers, and
# pushing register saves past an early return, each copy code there without
# making the common path shorter (20 bytes together).
set(UI_COMPILE_OPTIONS -fno-partial-inlining -fno-shrink-wrap)
set_source_files_properties(${UI_SOURCES} PROPERTIES COMPILE_OPTIONS "${UI_COMPILE_OPTIONS}")
# The start-up, the walk, the paths and the text routines run once per
# program or per member: the same two options, and no if-conversion (a
# conditional move that replaces a short branch takes more bytes there and
# saves no time), leave them smaller. Their loops that run per
# byte (the CRC-32 step, the stored copy) come out as before.
fardel_sources(CORE_FLOW_SOURCES startup archive common)
set(CORE_FLOW_COMPILE_OPTIONS ${UI_COMPILE_OPTIONS} -fno-if-conversion)
set_source_files_properties(${CORE_FLOW_SOURCES} PROPERTIES COMPILE_OPTIONS "${CORE_FLOW_COMPILE_OPTIONS}")
# Options of single folders, each only where it leaves the program
# smaller (160 bytes together): the dialog code pops each call's arguments
# as soon as the call returns and, like the walk, keeps no full-redundancy
# elimination; the walk does not reorder sums and weighs a call as the
# single instruction it is when it decides what to inline; the text
# routines do not hoist what every branch computes; the start-up inlines
# only the smallest functions; the input and output streams inline the
# functions they call from one place (the per-block steps, not the
# per-byte ones, change); and the Win32 wrappers, the text routines and
# the start-up jump to a call they end in.
set_property(SOURCE ${UI_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -fno-defer-pop -fno-tree-fre)
fardel_sources(WALK_SOURCES archive)
set_property(SOURCE ${WALK_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -fno-tree-fre -fno-tree-reassoc
  --param=uninlined-function-insns=1)
fardel_sources(COMMON_SOURCES common)
set_property(SOURCE ${COMMON_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -fno-code-hoisting -foptimize-sibling-calls)
fardel_sources(STARTUP_SOURCES startup)
set_property(SOURCE ${STARTUP_SOURCES} APPEND PROPERTY COMPILE_OPTIONS --param=max-inline-insns-size=2
  -foptimize-sibling-calls)
fardel_sources(STREAM_SOURCES stream)
set_property(SOURCE ${STREAM_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -finline-functions-called-once)
set_property(SOURCE ${PLATFORM_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -foptimize-sibling-calls)
add_executable(sfxstub WIN32
  ${CORE_SOURCES} ${PLATFORM_SOURCES} ${UI_SOURCES} ${FARDEL_GENERATED_SOURCES}
  ${FARDEL_STUB_RESOURCES})
target_include_directories(sfxstub PRIVATE ${CMAKE_SOURCE_DIR} ${FARDEL_GENERATED_DIR})
target_compile_options(sfxstub PRIVATE ${STUB_COMPILE_OPTIONS})
# The inflater's fast decoding steps stay out of the stub (see
# inflate/decode_codes.cpp).
target_compile_definitions(sfxstub PRIVATE FARDEL_FAST_DECODE=0)
if(FARDEL_BENCH_NO_CANCEL_CHECK)
  target_compile_definitions(sfxstub PRIVATE FARDEL_BENCH_NO_CANCEL_CHECK)
endif()
target_link_options(sfxstub PRIVATE ${STUB_LINK_OPTIONS})
set(STUB_FOLDING ${CMAKE_SOURCE_DIR}/cmake/generators/fold_sections.py)
set_target_properties(sfxstub PROPERTIES LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/cmake/stub-sections.ld;${STUB_FOLDING};${CMAKE_SOURCE_DIR}/cmake/generators/pe_image.py")
# The linked image's two runs of sections become one section each (see
# cmake/stub-sections.ld and the script).
add_custom_command(TARGET sfxstub POST_BUILD
  COMMAND ${Python3_EXECUTABLE} -B ${STUB_FOLDING} $<TARGET_FILE:sfxstub>
  VERBATIM)
target_link_libraries(sfxstub PRIVATE kernel32 user32 gdi32 advapi32 gcc)
if(FARDEL_GENERATED_TARGETS)
  add_dependencies(sfxstub ${FARDEL_GENERATED_TARGETS})
endif()
# The memory intrinsics must not be turned back into calls to themselves,
# and must stay real object code: the calls to them appear only after the
# whole-program step.
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/win32/memory_intrinsics.cpp
  PROPERTIES COMPILE_OPTIONS "-fno-builtin;-fno-tree-loop-distribute-patterns;-fno-lto")
install(FILES $<TARGET_FILE:sfxstub> DESTINATION lib/fardel-sfx)

# The Win32 programs of the test rig and the platform layer's test
# programs are built with the same toolchain.
add_subdirectory(tests/e2e/driver)
add_subdirectory(tests/platform)
