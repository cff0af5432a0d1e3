# Texts carried by posted window messages.
target_sources(vidlomo_common PRIVATE ${CMAKE_CURRENT_LIST_DIR}/posted_text.cpp)
