target_sources(utilvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/markup_document.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_entities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_navigate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_quick.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_reindex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_savedpos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_text.cpp)
