# The stub's icon, its only resource: gen_icon.py draws the .ico and writes
# the .rc naming it, and the toolchain's resource compiler turns that into a
# COFF object that is linked into sfxstub like any other object. Running the
# resource compiler here, rather than listing the .rc as a source, keeps the
# RC language out of the build: it would have to be enabled in the top
# directory, and the host build has no use for it.
if(FARDEL_STUB)
  set(ICON_FILE ${FARDEL_GENERATED_DIR}/fardel.ico)
  set(ICON_SCRIPT ${FARDEL_GENERATED_DIR}/fardel_icon.rc)
  set(ICON_OBJECT ${FARDEL_GENERATED_DIR}/fardel_icon.o)
  add_custom_command(
    OUTPUT ${ICON_FILE} ${ICON_SCRIPT}
    COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/gen_icon.py
      --icon ${ICON_FILE} --rc ${ICON_SCRIPT}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen_icon.py
    COMMENT "Drawing the stub's icon"
    VERBATIM)
  add_custom_command(
    OUTPUT ${ICON_OBJECT}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${ICON_SCRIPT} -o ${ICON_OBJECT}
    DEPENDS ${ICON_FILE} ${ICON_SCRIPT}
    COMMENT "Compiling the stub's icon resource"
    VERBATIM)
  add_custom_target(fardel_icon DEPENDS ${ICON_OBJECT})
  list(APPEND FARDEL_STUB_RESOURCES ${ICON_OBJECT})
  list(APPEND FARDEL_GENERATED_TARGETS fardel_icon)
endif()
