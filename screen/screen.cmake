# The screen window joins the program.
target_sources(vidlomo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/screen_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/idle_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_stat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_pacing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inbound_commands.cpp)
target_link_libraries(vidlomo_core PUBLIC uitoolkit)
