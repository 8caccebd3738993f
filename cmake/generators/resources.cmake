# The stub's resources: its icon (gen_icon.py), its application manifest
# (gen_manifest.py) and its version resource (gen_version.py). Each generator writes its data file and an
# .rc naming it; one script includes the two, and the toolchain's resource
# compiler turns it into one COFF object with one resource directory,
# linked into sfxstub like any other object. (Compiled apart, each object
# brings a directory of its own; the linker merges them but keeps the
# space both took, 16 bytes more.) Running the resource compiler here,
# rather than listing the .rc files as sources, keeps the RC language out
# of the build: it would have to be enabled in the top directory, and the
# host build has no use for it.

# One resource: gen_NAME.py --NAME FILE --rc SCRIPT, followed by the
# further arguments given; the script is added to FARDEL_RESOURCE_SCRIPTS.
function(fardel_stub_resource name file comment)
  set(data ${FARDEL_GENERATED_DIR}/${file})
  set(script ${FARDEL_GENERATED_DIR}/fardel_${name}.rc)
  add_custom_command(
    OUTPUT ${data} ${script}
    COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/gen_${name}.py
      --${name} ${data} --rc ${script} ${ARGN}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen_${name}.py ${CMAKE_CURRENT_SOURCE_DIR}/resource_script.py
    COMMENT ${comment}
    VERBATIM)
  set(FARDEL_RESOURCE_SCRIPTS ${FARDEL_RESOURCE_SCRIPTS} ${script} PARENT_SCOPE)
  set(FARDEL_RESOURCE_DATA ${FARDEL_RESOURCE_DATA} ${data} PARENT_SCOPE)
endfunction()

if(FARDEL_STUB)
  set(FARDEL_RESOURCE_SCRIPTS)
  set(FARDEL_RESOURCE_DATA)
  fardel_stub_resource(icon fardel.ico "Drawing the stub's icon")
  fardel_stub_resource(manifest fardel.manifest "Writing the stub's manifest")
  fardel_stub_resource(version fardel.version "Writing the stub's version resource"
    --project-version ${PROJECT_VERSION})
  set(script ${FARDEL_GENERATED_DIR}/fardel_resources.rc)
  set(object ${FARDEL_GENERATED_DIR}/fardel_resources.o)
  set(includes "// Written by cmake/generators/resources.cmake: the stub's resource scripts.\n")
  foreach(part IN LISTS FARDEL_RESOURCE_SCRIPTS)
    string(APPEND includes "#include \"${part}\"\n")
  endforeach()
  file(GENERATE OUTPUT ${script} CONTENT ${includes})
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${script} -o ${object}
    DEPENDS ${script} ${FARDEL_RESOURCE_SCRIPTS} ${FARDEL_RESOURCE_DATA}
    COMMENT "Compiling the stub's resources"
    VERBATIM)
  add_custom_target(fardel_resources DEPENDS ${object})
  set(FARDEL_STUB_RESOURCES ${FARDEL_STUB_RESOURCES} ${object})
  set(FARDEL_GENERATED_TARGETS ${FARDEL_GENERATED_TARGETS} fardel_resources)
endif()
