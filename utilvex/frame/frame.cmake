target_sources(utilvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dll_utilvex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_statics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_printf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_printf_ex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common_operation_paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common_operation_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common_operation_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_conversions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_text.cpp)
target_link_libraries(utilvex PRIVATE shell32 oleaut32 advapi32)

# Machines whose library logs are always on: a list of identifiers of 64 upper-case hexadecimal
# digits each (the value HKLM\SOFTWARE\vorn "USER_GUID" of those machines); empty by default.
set(UTILVEX_LOG_MACHINE_IDS "" CACHE STRING "Machine identifiers whose utilvex logs are always on")
set(UTILVEX_LOG_MACHINE_ID_ENTRIES "")
foreach(id IN LISTS UTILVEX_LOG_MACHINE_IDS)
  if(NOT id MATCHES "^[0-9A-F]+$" OR NOT id MATCHES "^................................................................$")
    message(FATAL_ERROR "UTILVEX_LOG_MACHINE_IDS: '${id}' is not 64 upper-case hexadecimal digits")
  endif()
  string(APPEND UTILVEX_LOG_MACHINE_ID_ENTRIES ", L\"${id}\"")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/log_machines.h.in
  ${CMAKE_CURRENT_BINARY_DIR}/generated/utilvex_log_machines.h @ONLY)
target_include_directories(utilvex PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
