# The end-to-end suite: the real sfxstub.exe under Wine, played by the
# fardel-driver program, one CTest test per group (tests/e2e/test_*.py).
# The groups share one private Xvfb display and Wine prefix in this build
# folder (code_pages also a prefix per code page setting), started by a
# fixture and stopped after the last group; they run one at a time, as the
# driver reads icons from the screen. Everything is
# reported as skipped when the stub build folder does not exist.
# FARDEL_STUB_DIR, the stub build folder, comes from cmake/package.cmake.

set(E2E_DIR ${CMAKE_CURRENT_LIST_DIR})
set(E2E_TOOL $<TARGET_FILE:fardel-sfx>)
set(E2E_RUNNER ${Python3_EXECUTABLE} ${E2E_DIR}/run_e2e.py
  --source ${CMAKE_SOURCE_DIR} --host-build ${CMAKE_BINARY_DIR}
  --stub-build ${FARDEL_STUB_DIR} --tool ${E2E_TOOL})
set(E2E_SKIPPED 77)

add_test(NAME e2e_rig_start COMMAND ${E2E_RUNNER} --rig start)
add_test(NAME e2e_rig_stop COMMAND ${E2E_RUNNER} --rig stop)
set_tests_properties(e2e_rig_start PROPERTIES FIXTURES_SETUP e2e_rig TIMEOUT 300)
set_tests_properties(e2e_rig_stop PROPERTIES FIXTURES_CLEANUP e2e_rig TIMEOUT 60)
set_tests_properties(e2e_rig_start e2e_rig_stop PROPERTIES
  LABELS e2e SKIP_RETURN_CODE ${E2E_SKIPPED})

file(GLOB E2E_GROUPS CONFIGURE_DEPENDS ${E2E_DIR}/test_*.py)
foreach(group_file IN LISTS E2E_GROUPS)
  get_filename_component(group ${group_file} NAME_WE)
  string(REGEX REPLACE "^test_" "" group ${group})
  add_test(NAME e2e_${group} COMMAND ${E2E_RUNNER} ${group} WORKING_DIRECTORY ${E2E_DIR})
  set_tests_properties(e2e_${group} PROPERTIES
    LABELS e2e
    SKIP_RETURN_CODE ${E2E_SKIPPED}
    FIXTURES_REQUIRED e2e_rig
    RESOURCE_LOCK e2e_display
    TIMEOUT 900)
endforeach()
