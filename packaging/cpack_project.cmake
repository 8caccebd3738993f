# The file cpack reads before it makes each package
# (CPACK_PROJECT_CONFIG_FILE): the package's date, then its Depends line.
include(${CMAKE_CURRENT_LIST_DIR}/package_date.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/depends.cmake)
