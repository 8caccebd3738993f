# Fuzz targets, built when the host build is configured with clang and
# FARDEL_FUZZ is on (tests/fuzz/run_fuzzers.sh does both, in a build
# folder of its own). The whole build is then compiled with the fuzzer's
# coverage instrumentation and the sanitizers, so that the core under test
# is instrumented too.
option(FARDEL_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(FARDEL_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(inflate_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/inflate_fuzzer.cpp)
  target_include_directories(inflate_fuzzer PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(inflate_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(inflate_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(inflate_fuzzer PRIVATE fardel_core ZLIB::ZLIB)
  # A short bounded run over the seed corpus as a test of its own.
  add_test(NAME inflate_fuzzer_smoke
           COMMAND inflate_fuzzer -runs=2000 -max_len=16384 ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/inflate)
endif()
