# Fuzz targets, built when the host build is configured with clang and
# FARDEL_FUZZ is on (tests/fuzz/run_fuzzers.sh does both, in a build
# folder of its own). The whole build is then compiled with the fuzzer's
# coverage instrumentation and the sanitizers, so that the core under test
# is instrumented too.
#  - inflate_fuzzer: the inflater on raw deflate streams;
#  - envelope_fuzzer: the start-up open of a whole self-extracting file;
#  - unpack_fuzzer: the whole unpacking run of a self-extracting file.
option(FARDEL_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(FARDEL_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
  set(FUZZ_FILE_SUPPORT
      ${FUZZ_DIR}/fuzz_scratch.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/support/header_record.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/support/malformed_runner.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/support/malformed_outcomes.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/support/malformed_tree.cpp)

  function(fardel_fuzz_target name)
    add_executable(${name} ${ARGN})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE fardel_core ZLIB::ZLIB)
  endfunction()

  fardel_fuzz_target(inflate_fuzzer ${FUZZ_DIR}/inflate_fuzzer.cpp)
  fardel_fuzz_target(envelope_fuzzer ${FUZZ_DIR}/envelope_fuzzer.cpp ${FUZZ_FILE_SUPPORT})
  fardel_fuzz_target(unpack_fuzzer ${FUZZ_DIR}/unpack_fuzzer.cpp ${FUZZ_FILE_SUPPORT})

  # A short bounded run over each seed corpus as a test of its own. New
  # inputs go to the first folder given, one in the build tree, so that the
  # seed corpus is only read.
  foreach(target IN ITEMS inflate envelope unpack)
    set(smoke_corpus ${CMAKE_CURRENT_BINARY_DIR}/smoke-corpus/${target})
    file(MAKE_DIRECTORY ${smoke_corpus})
    if(target STREQUAL "inflate")
      set(smoke_options -runs=2000 -max_len=16384)
    else()
      set(smoke_options -runs=500 -max_len=8192)
    endif()
    add_test(NAME ${target}_fuzzer_smoke
             COMMAND ${target}_fuzzer ${smoke_options} ${smoke_corpus} ${FUZZ_DIR}/corpus/${target})
  endforeach()
endif()
