# The fardel-sfx tool against independent ZIP readers: files it builds are
# tested by Python's zipfile and by unzip, which read past the stub and the
# trailer because every offset counts from the start of the file.
if(TARGET fardel-sfx)
  # Both test binaries run the tool's executable: the tool tests for what
  # they test, the unit tests to build their malformed fixtures.
  add_dependencies(unit_tests fardel-sfx)
  add_dependencies(tool_tests fardel-sfx)
  add_test(NAME tool.readers_accept_built_files
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/readers_test.py
                   $<TARGET_FILE:fardel-sfx> ${CMAKE_CURRENT_BINARY_DIR}/readers_check)
endif()
