# Read by cpack (through packaging/cpack_project.cmake) before it makes a
# package: the date every file in the package carries, so that the same
# tree gives the same package bytes on any day. cpack stamps the archive
# members with SOURCE_DATE_EPOCH when it is set and with the time of the
# run otherwise; where the caller has not set it, it becomes the date of
# the changelog's newest entry, the package's own statement of when this
# version was made. Set by cmake/package.cmake: CPACK_FARDEL_CHANGELOG.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_program(FARDEL_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
  execute_process(COMMAND ${FARDEL_PARSECHANGELOG} -l ${CPACK_FARDEL_CHANGELOG} -STimestamp
                  OUTPUT_VARIABLE changelog_time ERROR_VARIABLE changelog_errors
                  RESULT_VARIABLE changelog_result OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT changelog_result EQUAL 0 OR NOT changelog_time MATCHES "^[0-9]+$")
    message(FATAL_ERROR "dpkg-parsechangelog ${CPACK_FARDEL_CHANGELOG} gave ${changelog_result}:\n"
                        "${changelog_time}\n${changelog_errors}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${changelog_time})
endif()
