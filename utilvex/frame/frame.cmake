target_sources(utilvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dll_utilvex.cpp)
