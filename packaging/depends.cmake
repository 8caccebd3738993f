# Read by cpack (through packaging/cpack_project.cmake) before it makes each package:
# for the Debian package, the Depends line from one shared-library scan
# (dpkg-shlibdeps) of the tool's executable and of the program that links
# the functions the tool loads at run time (packaging/library_symbols.cpp).
# The tool alone would give only the C library; the two together give
# what the tool needs to run every command, each with the least version
# the symbols files of the libraries allow for the symbols used.
# Set by cmake/package.cmake: CPACK_FARDEL_SCANNED_FILES.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(FARDEL_SHLIBDEPS dpkg-shlibdeps REQUIRED)
  # dpkg-shlibdeps runs in a source package's folder: it wants a
  # debian/control file there, which may be empty.
  set(scan_folder ${CPACK_PACKAGE_DIRECTORY}/_shlibdeps)
  file(REMOVE_RECURSE ${scan_folder})
  file(WRITE ${scan_folder}/debian/control "")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${FARDEL_SHLIBDEPS} -O ${CPACK_FARDEL_SCANNED_FILES}
                  WORKING_DIRECTORY ${scan_folder}
                  OUTPUT_VARIABLE scanned ERROR_VARIABLE scan_errors RESULT_VARIABLE scan_result
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REMOVE_RECURSE ${scan_folder})
  if(NOT scan_result EQUAL 0 OR NOT scanned MATCHES "^shlibs:Depends=(.+)$")
    message(FATAL_ERROR "dpkg-shlibdeps ${CPACK_FARDEL_SCANNED_FILES} gave ${scan_result}:\n${scanned}\n${scan_errors}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
