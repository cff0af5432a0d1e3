# Message boxes, the tip and the naming dialog, on the UI toolkit.
target_sources(vidlomo_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/message_box_ok.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box_okcancel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_tip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multext_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_edit_dlg.cpp)
target_link_libraries(vidlomo_common PUBLIC uitoolkit)
