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
# copies. A build folder configured when their static archives were
# linked keeps those paths in its cache; forget them.
find_package(PkgConfig REQUIRED)
foreach(cached pkgcfg_lib_LIBDEFLATE_deflate ZLIB_LIBRARY ZLIB_LIBRARY_RELEASE ZLIB_LIBRARY_DEBUG)
  if("${${cached}}" MATCHES "\\.a$")
    unset(${cached} CACHE)
  endif()
endforeach()
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
find_package(ZLIB REQUIRED)

file(GLOB TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/fardel-sfx/*.cpp)
if(TOOL_SOURCES AND EXISTS ${CMAKE_SOURCE_DIR}/tools/fardel-sfx/cli/main.cpp)
  add_library(fardel_tool_lib STATIC ${TOOL_SOURCES})
  target_include_directories(fardel_tool_lib PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(fardel_tool_lib PUBLIC fardel_core PkgConfig::LIBDEFLATE ZLIB::ZLIB)
  target_compile_definitions(fardel_tool_lib PUBLIC FARDEL_VERSION="${PROJECT_VERSION}")
  add_executable(fardel-sfx ${CMAKE_SOURCE_DIR}/tools/fardel-sfx/cli/main.cpp)
  target_link_libraries(fardel-sfx PRIVATE fardel_tool_lib)
  # The C++ runtime is linked in: the shared libstdc++ alone would add
  # more than a megabyte to the resident set of every run.
  if(NOT FARDEL_SANITIZE)
    target_link_options(fardel-sfx PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endif()

include(cmake/package.cmake)
enable_testing()
add_subdirectory(tests)
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
  add_subdirectory(bench)
endif()
