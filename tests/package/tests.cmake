# Installing and packaging: the tool, its manual page and the stub land
# where the installed tool finds them, the installed tool builds a file
# with the installed stub, and cpack makes a Debian package of the three.
# Skipped (77) when the stub build folder does not exist.
if(TARGET fardel-sfx)
  add_test(NAME package.install_and_deb
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_package.py
                   --build ${CMAKE_BINARY_DIR} --stub-dir ${FARDEL_STUB_DIR}
                   --source ${CMAKE_SOURCE_DIR} --work ${CMAKE_CURRENT_BINARY_DIR}/package_check
                   --cmake ${CMAKE_COMMAND} --cpack ${CMAKE_CPACK_COMMAND})
  set_tests_properties(package.install_and_deb PROPERTIES
    LABELS package SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
