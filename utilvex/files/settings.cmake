target_sources(utilvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/settings_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_file_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_text_io.cpp)
