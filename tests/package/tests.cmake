# Installing and packaging: the tool, its manual page, its documents and
# the stub land where the installed tool finds them, the installed tool
# builds a file with the installed stub, and cpack makes a Debian package
# of them that lintian accepts. Skipped (77) when the stub build folder
# does not exist, and the lintian run where lintian is not installed.
set(FARDEL_PACKAGE_CHECK ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/package_test.py
    --build ${CMAKE_BINARY_DIR} --stub-dir ${FARDEL_STUB_DIR} --source ${CMAKE_SOURCE_DIR}
    --cmake ${CMAKE_COMMAND} --cpack ${CMAKE_CPACK_COMMAND})
add_test(NAME package.install_and_deb
         COMMAND ${FARDEL_PACKAGE_CHECK} --work ${CMAKE_CURRENT_BINARY_DIR}/package_check)
add_test(NAME package.lintian
         COMMAND ${FARDEL_PACKAGE_CHECK} --work ${CMAKE_CURRENT_BINARY_DIR}/package_lint --lintian)
# Both run cpack in this build folder, whose package staging they would
# share: one at a time.
set_tests_properties(package.install_and_deb package.lintian PROPERTIES
  LABELS package SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK cpack_staging)
