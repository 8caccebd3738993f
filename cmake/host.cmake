# Host build: the core as a library, the tool, the tests.
option(FARDEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(FARDEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

add_library(fardel_core STATIC ${CORE_SOURCES} ${PLATFORM_SOURCES} ${FARDEL_GENERATED_SOURCES})
target_include_directories(fardel_core PUBLIC ${CMAKE_SOURCE_DIR} ${FARDEL_GENERATED_DIR})
if(FARDEL_GENERATED_TARGETS)
  add_dependencies(fardel_core ${FARDEL_GENERATED_TARGETS})
endif()

# The compression libraries are Debian's shared ones (libdeflate0,
# zlib1g), so that the package depends on them rather than carrying
# copies. The tool loads them by soname when a build first compresses
# (tools/fardel-sfx/build/compression_library.h) and is compiled against their
# headers only; the tests and benchmarks link them as usual. A build
# folder configured when their static archives were linked keeps those
# paths in its cache; forget them.
find_package(PkgConfig REQUIRED)
foreach(cached pkgcfg_lib_LIBDEFLATE_deflate ZLIB_LIBRARY ZLIB_LIBRARY_RELEASE ZLIB_LIBRARY_DEBUG)
  if("${${cached}}" MATCHES "\\.a$")
    unset(${cached} CACHE)
  endif()
endforeach()
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
find_package(ZLIB REQUIRED)
# The build compresses on worker threads (tools/fardel-sfx/build/worker_pool.h).
find_package(Threads REQUIRED)

# The tool's folders, in the order of their layers (tools/fardel-sfx/README.md);
# cli/ holds main alone.
set(FARDEL_TOOL_FOLDERS shared read unpack info build)
set(TOOL_SOURCES "")
foreach(folder ${FARDEL_TOOL_FOLDERS})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/fardel-sfx/${folder}/*.cpp)
  list(APPEND TOOL_SOURCES ${found})
endforeach()
set(FARDEL_TOOL_MAIN ${CMAKE_SOURCE_DIR}/tools/fardel-sfx/cli/main.cpp)
# The tool's files that extract and test run, by folder and name. They are
# compiled once, as objects that both the library and the executable take:
# given to the linker before any library, they are loaded first, so that
# it keeps the copies of shared templates (std::vector's growth, say) from
# them rather than from a file that only building runs.
# cmake/unpacking_layout.ld.in places them, by the folder of their
# objects, with the core, the C++ runtime's pieces they call and the
# start-up code. A file of the list that is not there stops the
# configuration: moved or renamed, it would leave the layout without
# saying so.
set(FARDEL_UNPACKING_TOOL_FILES unpack/extract_command shared/command_line unpack/console_boxes read/header_locator
    shared/refuse unpack/encrypted_members shared/terminal_input shared/file_io unpack/spanned_input unpack/test_report
    unpack/member_listing)
set(FARDEL_UNPACKING_TOOL_SOURCES "")
foreach(name ${FARDEL_UNPACKING_TOOL_FILES})
  set(source ${CMAKE_SOURCE_DIR}/tools/fardel-sfx/${name}.cpp)
  if(NOT source IN_LIST TOOL_SOURCES)
    message(FATAL_ERROR "cmake/host.cmake: tools/fardel-sfx/${name}.cpp, a file of the unpacking layout "
                        "(FARDEL_UNPACKING_TOOL_FILES), is not there")
  endif()
  list(REMOVE_ITEM TOOL_SOURCES ${source})
  list(APPEND FARDEL_UNPACKING_TOOL_SOURCES ${source})
endforeach()
set(FARDEL_UNPACKING_OBJECTS Scrt1.o crtbeginS.o main.cpp.o "libfardel_core.a:*" "fardel_unpacking_tool.dir/*"
    libstdc++.a:string-inst.o libstdc++.a:new_op.o "libstdc++.a:del_op*.o" libstdc++.a:eh_alloc.o
    libstdc++.a:eh_globals.o libstdc++.a:guard.o libgcc.a:cpuinfo.o)
set(FARDEL_UNPACKING_TEXT_PATTERNS "")
set(FARDEL_UNPACKING_RODATA_PATTERNS "")
foreach(object ${FARDEL_UNPACKING_OBJECTS})
  string(APPEND FARDEL_UNPACKING_TEXT_PATTERNS "    *${object}(.text .text.*)\n")
  string(APPEND FARDEL_UNPACKING_RODATA_PATTERNS "    *${object}(.rodata .rodata.*)\n")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/unpacking_layout.ld.in ${CMAKE_BINARY_DIR}/unpacking_layout.ld @ONLY)
add_library(fardel_unpacking_tool OBJECT ${FARDEL_UNPACKING_TOOL_SOURCES})
# Command-line, console and file glue, run a few times per member:
# optimised for size, which takes a third off the code every unpacking
# run maps (the core, the inflater with it, keeps the speed options).
target_compile_options(fardel_unpacking_tool PRIVATE -Os)
add_library(fardel_tool_lib STATIC $<TARGET_OBJECTS:fardel_unpacking_tool> ${TOOL_SOURCES})
foreach(target fardel_unpacking_tool fardel_tool_lib)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${LIBDEFLATE_INCLUDE_DIRS} ${ZLIB_INCLUDE_DIRS})
  target_link_libraries(${target} PUBLIC fardel_core ${CMAKE_DL_LIBS} Threads::Threads)
  target_compile_definitions(${target} PUBLIC FARDEL_VERSION="${PROJECT_VERSION}")
endforeach()
add_executable(fardel-sfx ${FARDEL_TOOL_MAIN} $<TARGET_OBJECTS:fardel_unpacking_tool>)
target_link_libraries(fardel-sfx PRIVATE fardel_tool_lib)
# The C++ runtime is linked in: the shared libstdc++ alone would add
# more than a megabyte to the resident set of every run.
# Unused sections dropped and the unpacking code gathered (see above); the
# link map tells where each input section went, for the layout's test
# (tests/tool/unpacking_layout_test.py).
# Packed relative relocations (-z pack-relative-relocs) would save the
# loader 8 KB of reading, but need a C library version that the
# package's computed Depends does not see.
set(FARDEL_TOOL_LINK_MAP ${CMAKE_BINARY_DIR}/fardel-sfx.map)
if(NOT FARDEL_SANITIZE)
  target_link_options(fardel-sfx PRIVATE -static-libstdc++ -static-libgcc -Wl,--gc-sections
                      -Wl,-T,${CMAKE_BINARY_DIR}/unpacking_layout.ld -Wl,-Map=${FARDEL_TOOL_LINK_MAP})
  set_property(TARGET fardel-sfx APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/unpacking_layout.ld)
endif()

include(cmake/package.cmake)
enable_testing()
add_subdirectory(tests)
add_subdirectory(bench)
