# The recording bar, the naming dialog and the playback and macro modes of the screen window.
target_sources(vidlomo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/recording_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recode_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bar_clock.cpp)
target_link_libraries(vidlomo_core PUBLIC vidlomo_recording)
