# The fardel-sfx tool against independent ZIP readers: files it builds are
# tested by Python's zipfile and by unzip, which read past the stub and the
# trailer because every offset counts from the start of the file.
# The tool tests run the tool's executable.
add_dependencies(tool_tests fardel-sfx)
add_test(NAME tool.readers_accept_built_files
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/readers_test.py
                 $<TARGET_FILE:fardel-sfx> ${CMAKE_CURRENT_BINARY_DIR}/readers_check)

# The unpacking layout of the linked tool (cmake/unpacking_layout.ld.in)
# places code from every file it names; a build with the sanitizers links
# without it and reports the test as skipped.
set(FARDEL_LAYOUT_CHECK ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/unpacking_layout_test.py
    --map ${FARDEL_TOOL_LINK_MAP} --script ${CMAKE_BINARY_DIR}/unpacking_layout.ld)
foreach(name IN LISTS FARDEL_UNPACKING_TOOL_FILES)
  list(APPEND FARDEL_LAYOUT_CHECK --tool-file ${name})
endforeach()
if(FARDEL_SANITIZE)
  list(APPEND FARDEL_LAYOUT_CHECK --no-layout)
endif()
add_test(NAME tool.unpacking_layout COMMAND ${FARDEL_LAYOUT_CHECK})
set_tests_properties(tool.unpacking_layout PROPERTIES SKIP_RETURN_CODE 77)

# The shipped stub, for the checks of its version resource against the
# tool's encoder; they are skipped when the stub build holds none.
target_compile_definitions(tool_tests PRIVATE FARDEL_STUB_IMAGE="${FARDEL_STUB_DIR}/sfxstub.exe")
