# Package helper, zip reader, the helper box's system members and free functions.
target_sources(utilvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/zip_directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_extract.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line_markers.cpp)
# zlib's raw inflate and CRC-32 for the zip reader.
target_link_libraries(utilvex PRIVATE ZLIB::ZLIB)
# Enciphered form posts through WinINet.
target_sources(utilvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/web_interview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_post.cpp)
target_link_libraries(utilvex PRIVATE wininet)
# The package helper and the helper box's system members (tools started through CProcess32Info).
target_sources(utilvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/apk_dump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apk_helper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common_operation_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common_operation_network.cpp)
target_link_libraries(utilvex PRIVATE ws2_32 version comdlg32)

# The real archive tool beside the built programs as tool\7z.exe, where the package helper
# looks for it.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bin/tool/7z.exe
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SEVENZIP_EXE} ${CMAKE_BINARY_DIR}/bin/tool/7z.exe
  DEPENDS ${SEVENZIP_EXE})
add_custom_target(tool_7z ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/tool/7z.exe)
