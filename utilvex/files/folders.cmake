# Folders, file search, named shared memory and shortcuts.
target_sources(utilvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/folder_operation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_mapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/find_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shortcuts.cpp)
target_link_libraries(utilvex PRIVATE ole32 uuid)
