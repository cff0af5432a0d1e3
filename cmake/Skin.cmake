# vidlomo_embed_skin(<target>)
# Zips the skin folder (layouts and images; its tools/ folder excluded) at build time and embeds
# the archive into <target> as resource type "ZIPRES", id 136, where the toolkit reads it.
include_guard(GLOBAL)
enable_language(RC)

# Cache variables: the function below is called from other folders than the one including this file.
get_filename_component(_skin_dir ${CMAKE_CURRENT_LIST_DIR}/../skin ABSOLUTE)
set(VIDLOMO_SKIN_DIR ${_skin_dir} CACHE INTERNAL "")
set(VIDLOMO_SKIN_ZIP ${CMAKE_BINARY_DIR}/skin/skin.zip CACHE INTERNAL "")

file(GLOB_RECURSE _skin_files CONFIGURE_DEPENDS RELATIVE ${VIDLOMO_SKIN_DIR} ${VIDLOMO_SKIN_DIR}/*)
list(FILTER _skin_files EXCLUDE REGEX "^tools/")
set(_skin_inputs "")
foreach(file IN LISTS _skin_files)
  list(APPEND _skin_inputs ${VIDLOMO_SKIN_DIR}/${file})
endforeach()

# One rule for the archive, shared by every target that embeds it.
add_custom_command(
  OUTPUT ${VIDLOMO_SKIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/skin
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VIDLOMO_SKIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${VIDLOMO_SKIN_ZIP} --format=zip -- ${_skin_files}
  WORKING_DIRECTORY ${VIDLOMO_SKIN_DIR}
  DEPENDS ${_skin_inputs}
  COMMENT "Zipping the skin"
  VERBATIM)
add_custom_target(vidlomo_skin_zip DEPENDS ${VIDLOMO_SKIN_ZIP})

set(VIDLOMO_SKIN_RC ${CMAKE_BINARY_DIR}/skin/skin.rc CACHE INTERNAL "")
file(WRITE ${VIDLOMO_SKIN_RC}.in "136 ZIPRES \"@VIDLOMO_SKIN_ZIP@\"\n")
configure_file(${VIDLOMO_SKIN_RC}.in ${VIDLOMO_SKIN_RC} @ONLY)

function(vidlomo_embed_skin target)
  target_sources(${target} PRIVATE ${VIDLOMO_SKIN_RC})
  # Source properties belong to the calling folder: the resource is rebuilt when the zip changes.
  set_source_files_properties(${VIDLOMO_SKIN_RC} PROPERTIES OBJECT_DEPENDS ${VIDLOMO_SKIN_ZIP})
  add_dependencies(${target} vidlomo_skin_zip)
endfunction()
