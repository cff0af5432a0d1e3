# Touches, keys, text, input method and clipboard of the screen window go to the phone.
target_sources(vidlomo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/input_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touch_mapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touch_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_routing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clipboard_sync.cpp)
target_link_libraries(vidlomo_core PUBLIC imm32)
