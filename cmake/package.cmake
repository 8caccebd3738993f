# Installing and packaging the host tool: fardel-sfx in bin, its manual
# page (gzipped) in share/man/man1, the copyright and Debian changelog in
# share/doc/fardel-sfx, and the stub from the MinGW build in
# lib/fardel-sfx, where the installed tool looks for it by default. CPack
# makes the Debian package (cpack -G DEB in the host build folder); it is
# made to pass lintian: a stripped executable linked against Debian's
# shared libraries, with Depends from the shared-library scan, and the
# documents Debian policy asks for, compressed with gzip -9n.
set(FARDEL_STUB_DIR "${CMAKE_SOURCE_DIR}/build/stub" CACHE PATH
  "Build folder of the MinGW build (sfxstub.exe and the e2e driver)")

set(FARDEL_PACKAGE_NAME fardel-sfx)
set(FARDEL_PACKAGE_DOC_DIR share/doc/${FARDEL_PACKAGE_NAME})
set(FARDEL_PACKAGE_MAINTAINER "Fardel Self-Extractor developers <fardel-sfx@example.org>")
set(FARDEL_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)
set(FARDEL_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/changelog)

# The package is made here, by the project itself: a native package,
# versioned as the project, whose changelog's newest entry must name that
# version.
file(STRINGS ${FARDEL_CHANGELOG} FARDEL_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT FARDEL_CHANGELOG_TOP MATCHES "^${FARDEL_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}: ${FARDEL_CHANGELOG_TOP}")
endif()

# The machine-readable copyright file, with the license text of LICENSE
# after its title and copyright line: every line indented by one blank,
# empty lines written as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE FARDEL_LICENSE_TEXT)
string(REGEX REPLACE "\n+$" "" FARDEL_LICENSE_TEXT "${FARDEL_LICENSE_TEXT}")
string(REGEX MATCH "^[^\n]*" FARDEL_LICENSE_TITLE "${FARDEL_LICENSE_TEXT}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" FARDEL_LICENSE_HOLDER "${FARDEL_LICENSE_TEXT}")
set(FARDEL_LICENSE_HOLDER ${CMAKE_MATCH_1})
string(FIND "${FARDEL_LICENSE_TEXT}" "\n\nPermission" FARDEL_LICENSE_HEAD_END)
math(EXPR FARDEL_LICENSE_BODY_START "${FARDEL_LICENSE_HEAD_END} + 2")
string(SUBSTRING "${FARDEL_LICENSE_TEXT}" ${FARDEL_LICENSE_BODY_START} -1 FARDEL_LICENSE_BODY)
string(REPLACE "\n\n" "\n.\n" FARDEL_LICENSE_BODY "${FARDEL_LICENSE_BODY}")
string(REPLACE "\n" "\n " FARDEL_LICENSE_BODY " ${FARDEL_LICENSE_BODY}")
if(FARDEL_LICENSE_TITLE STREQUAL "MIT License")
  set(FARDEL_LICENSE_NAME Expat)   # the name Debian gives this license
else()
  message(FATAL_ERROR "LICENSE: no Debian name known for ${FARDEL_LICENSE_TITLE}")
endif()
file(WRITE ${FARDEL_PACKAGE_FILES}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${FARDEL_PACKAGE_NAME}\n"
  "Upstream-Contact: ${FARDEL_PACKAGE_MAINTAINER}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${FARDEL_LICENSE_HOLDER}\n"
  "License: ${FARDEL_LICENSE_NAME}\n"
  "\n"
  "License: ${FARDEL_LICENSE_NAME}\n"
  "${FARDEL_LICENSE_BODY}\n")

# gzip -9n: the strongest level, and no name or time in the header, so
# that the compressed file depends on the text alone.
function(fardel_gzip source target)
  add_custom_command(OUTPUT ${target}
    COMMAND gzip -9n -c ${source} > ${target}
    DEPENDS ${source} VERBATIM)
endfunction()
fardel_gzip(${CMAKE_SOURCE_DIR}/docs/fardel-sfx.1 ${FARDEL_PACKAGE_FILES}/fardel-sfx.1.gz)
fardel_gzip(${FARDEL_CHANGELOG} ${FARDEL_PACKAGE_FILES}/changelog.gz)
add_custom_target(package_files ALL
  DEPENDS ${FARDEL_PACKAGE_FILES}/fardel-sfx.1.gz ${FARDEL_PACKAGE_FILES}/changelog.gz)

# Stands for the compression libraries in the package's shared-library
# scan (packaging/depends.cmake), linked as the tool is.
add_executable(fardel_library_symbols ${CMAKE_SOURCE_DIR}/packaging/library_symbols.cpp)
target_include_directories(fardel_library_symbols PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(fardel_library_symbols PRIVATE PkgConfig::LIBDEFLATE ZLIB::ZLIB)
target_link_options(fardel_library_symbols PRIVATE -static-libstdc++ -static-libgcc)
set_target_properties(fardel_library_symbols PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
# Paths, not generator expressions: cpack reads them as they are written.
set(CPACK_FARDEL_SCANNED_FILES ${CMAKE_BINARY_DIR}/fardel-sfx ${CMAKE_BINARY_DIR}/packaging/fardel_library_symbols)

install(TARGETS fardel-sfx RUNTIME DESTINATION bin)
install(FILES ${FARDEL_PACKAGE_FILES}/fardel-sfx.1.gz DESTINATION share/man/man1)
install(FILES ${FARDEL_PACKAGE_FILES}/copyright ${FARDEL_PACKAGE_FILES}/changelog.gz
        DESTINATION ${FARDEL_PACKAGE_DOC_DIR})
install(FILES ${FARDEL_STUB_DIR}/sfxstub.exe DESTINATION lib/fardel-sfx)

set(CPACK_PACKAGE_NAME ${FARDEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${FARDEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builds and checks self-extracting ZIP programs for Windows")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "fardel-sfx turns files and folders, or an existing ZIP archive, into a\n"
  "self-extracting program for 32-bit Windows: the stub sfxstub.exe, installed\n"
  "beside the tool, followed by the archive. Run on Windows, the program asks\n"
  "for a target folder and unpacks every member there; passwords, unattended\n"
  "runs and sets spanned over several disks are supported.\n"
  "\n"
  "On this machine, fardel-sfx also describes such a program without running\n"
  "it, tells whether it starts with the stub shipped here, tests every member\n"
  "and unpacks it as the stub would.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_STRIP_FILES ON)
# Depends comes from the shared-library scan of the tool and of the
# program that links what the tool loads at run time (libc6, libdeflate0,
# zlib1g), made at package time by packaging/depends.cmake in place of
# cpack's own scan, which would see the tool alone.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# The package's date (packaging/package_date.cmake) is taken the same way,
# from the changelog's newest entry unless SOURCE_DATE_EPOCH is set.
set(CPACK_FARDEL_CHANGELOG ${FARDEL_CHANGELOG})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/cpack_project.cmake)
include(CPack)
