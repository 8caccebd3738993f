# The include check: product folders include only their own layer and the
# layers below (scripts/include-layers.py).
add_test(NAME include_layers
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/include-layers.py ${CMAKE_SOURCE_DIR})
