# The stub's resources: its icon (gen_icon.py) and its application
# manifest (gen_manifest.py). Each generator writes its data file and an
# .rc naming it; the toolchain's resource compiler turns each .rc into a
# COFF object that is linked into sfxstub like any other object, and the
# linker merges them into the one resource directory. Running the resource
# compiler here, rather than listing the .rc files as sources, keeps the RC
# language out of the build: it would have to be enabled in the top
# directory, and the host build has no use for it.

# One resource: gen_NAME.py --NAME FILE --rc SCRIPT, then its COFF object.
function(fardel_stub_resource name file comment)
  set(data ${FARDEL_GENERATED_DIR}/${file})
  set(script ${FARDEL_GENERATED_DIR}/fardel_${name}.rc)
  set(object ${FARDEL_GENERATED_DIR}/fardel_${name}.o)
  add_custom_command(
    OUTPUT ${data} ${script}
    COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/gen_${name}.py
      --${name} ${data} --rc ${script}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen_${name}.py ${CMAKE_CURRENT_SOURCE_DIR}/resource_script.py
    COMMENT ${comment}
    VERBATIM)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${script} -o ${object}
    DEPENDS ${data} ${script}
    COMMENT "Compiling the stub's ${name} resource"
    VERBATIM)
  add_custom_target(fardel_${name} DEPENDS ${object})
  set(FARDEL_STUB_RESOURCES ${FARDEL_STUB_RESOURCES} ${object} PARENT_SCOPE)
  set(FARDEL_GENERATED_TARGETS ${FARDEL_GENERATED_TARGETS} fardel_${name} PARENT_SCOPE)
endfunction()

if(FARDEL_STUB)
  fardel_stub_resource(icon fardel.ico "Drawing the stub's icon")
  fardel_stub_resource(manifest fardel.manifest "Writing the stub's manifest")
endif()
