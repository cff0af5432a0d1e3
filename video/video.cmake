# The video: surface, stream start, error reports and the media library binding. The program
# imports the stream player (its import library comes with the player's header).
target_sources(vidlomo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/screen_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vedio_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vedio_child.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_vedio_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media_callbacks.cpp)
target_link_libraries(vidlomo_core PUBLIC player_import uitoolkit)
