# Thread base, program log, folder helper, the program folder and the quit signal.
target_sources(vidlomo_common PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_dir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quit_signal.cpp)
