target_sources(utilvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp)
