# Installing and packaging the host tool: fardel-sfx in bin, its manual
# page in share/man/man1, and the stub from the MinGW build in
# lib/fardel-sfx, where the installed tool looks for it by default. CPack
# makes the Debian package (cpack -G DEB in the host build folder).
set(FARDEL_STUB_DIR "${CMAKE_SOURCE_DIR}/build/stub" CACHE PATH
  "Build folder of the MinGW build (sfxstub.exe and the e2e driver)")

if(TARGET fardel-sfx)
  install(TARGETS fardel-sfx RUNTIME DESTINATION bin)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/fardel-sfx.1 DESTINATION share/man/man1)
  install(FILES ${FARDEL_STUB_DIR}/sfxstub.exe DESTINATION lib/fardel-sfx)
endif()

set(CPACK_PACKAGE_NAME fardel-sfx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Fardel Self-Extractor developers <fardel-sfx@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builds and inspects Fardel self-extracting ZIP programs")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "fardel-sfx makes self-extracting Windows programs from files or ZIP archives, "
  "with the 32-bit stub sfxstub.exe it installs beside itself, and inspects, "
  "tests and unpacks such programs on this machine.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps derives the Depends from the shared libraries the tool's
# executable loads. The tool is linked statically (cmake/host.cmake), so
# it loads none and the package depends on nothing; a build linked
# dynamically (FARDEL_SANITIZE) would list libc6, libstdc++6 and the rest.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
