# The build-time generators' own tests (Python unittest): the message and
# dialog sources are read, checked and laid out as the stub expects, and
# the icon is a well-formed one-image .ico.
add_test(NAME generators
  COMMAND ${Python3_EXECUTABLE} -B -m unittest discover
    -s ${CMAKE_CURRENT_LIST_DIR} -p "*_test.py" -v)
set_tests_properties(generators PROPERTIES
  ENVIRONMENT "PYTHONPATH=${CMAKE_SOURCE_DIR}/cmake/generators;FARDEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
