target_sources(vidlomo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/recording_window.cpp)
