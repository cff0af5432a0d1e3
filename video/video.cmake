target_sources(vidlomo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/screen_video.cpp)
