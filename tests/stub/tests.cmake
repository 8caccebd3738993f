# The built stub image as Windows reads it: PE headers, image flags, the
# base relocation table and the resources (tests/stub/stub_image_test.py,
# Python standard library only). Skipped when the stub build folder
# (FARDEL_STUB_DIR, from cmake/package.cmake) holds no sfxstub.exe.
add_test(NAME stub_image
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/stub_image_test.py
    ${FARDEL_STUB_DIR}/sfxstub.exe)
set_tests_properties(stub_image PROPERTIES
  SKIP_RETURN_CODE 77
  ENVIRONMENT "PYTHONPATH=${CMAKE_SOURCE_DIR}/cmake/generators")
