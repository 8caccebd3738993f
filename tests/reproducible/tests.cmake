# The stub build is reproducible: two MinGW builds of sfxstub.exe from
# this tree, in folders of other names, give the same bytes. Slow (two
# configure and build runs): labelled slow. Skipped (77) without the
# MinGW-w64 compiler.
add_test(NAME reproducible.stub_build
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/stub_reproducible_test.py
                 --source ${CMAKE_SOURCE_DIR} --work ${CMAKE_CURRENT_BINARY_DIR}/stub_builds
                 --cmake ${CMAKE_COMMAND})
set_tests_properties(reproducible.stub_build PROPERTIES
  LABELS "slow;reproducible" SKIP_RETURN_CODE 77 TIMEOUT 600)
