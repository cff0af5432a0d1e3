# The shell console: its commands and results, the object-storage binding and the console's start.
target_sources(vidlomo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/shell_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/obs_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_start.cpp)
# Pulled files are downloaded with the program's HTTP client.
target_link_libraries(vidlomo_core PUBLIC vidlomo_scripts)
