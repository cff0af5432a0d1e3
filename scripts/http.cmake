# The HTTP client and the wire texts of the script services.
target_sources(vidlomo_scripts PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/http.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_download_invoke.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_proxy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_holder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_answers.cpp)
