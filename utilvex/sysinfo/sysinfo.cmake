target_sources(utilvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/output_pipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_close.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wmi_info.cpp)
target_link_libraries(utilvex PRIVATE ole32 oleaut32 wbemuuid)
