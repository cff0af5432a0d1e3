# Compact JSON printing shared by the program's messages.
target_sources(vidlomo_common PRIVATE ${CMAKE_CURRENT_LIST_DIR}/json_print.cpp)
target_link_libraries(vidlomo_common PUBLIC cjson)
