# The stored message table and dialog templates: startup/messages.txt and
# startup/dialogs.txt become message_data.cpp/.h, compiled into the core of
# both builds (the host tests unpack the very bytes the stub carries).
set(MESSAGE_DATA_SOURCE ${FARDEL_GENERATED_DIR}/message_data.cpp)
set(MESSAGE_DATA_HEADER ${FARDEL_GENERATED_DIR}/message_data.h)
add_custom_command(
  OUTPUT ${MESSAGE_DATA_SOURCE} ${MESSAGE_DATA_HEADER}
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/gen_messages.py
    --messages ${CMAKE_SOURCE_DIR}/startup/messages.txt
    --dialogs ${CMAKE_SOURCE_DIR}/startup/dialogs.txt
    --header ${MESSAGE_DATA_HEADER}
    --source ${MESSAGE_DATA_SOURCE}
  DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/gen_messages.py
    ${CMAKE_CURRENT_SOURCE_DIR}/dialog_template.py
    ${CMAKE_CURRENT_SOURCE_DIR}/source_lines.py
    ${CMAKE_SOURCE_DIR}/startup/messages.txt
    ${CMAKE_SOURCE_DIR}/startup/dialogs.txt
  COMMENT "Packing the message table and dialog templates"
  VERBATIM)
add_custom_target(fardel_message_data DEPENDS ${MESSAGE_DATA_SOURCE} ${MESSAGE_DATA_HEADER})
list(APPEND FARDEL_GENERATED_SOURCES ${MESSAGE_DATA_SOURCE})
list(APPEND FARDEL_GENERATED_TARGETS fardel_message_data)
