target_sources(utilvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/output_pipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_close.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wmi_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_os.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_hardware.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_runtime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_opengl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fault_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_code.cpp)
target_link_libraries(utilvex PRIVATE ole32 oleaut32 wbemuuid setupapi iphlpapi opengl32 gdi32 user32)
