# utilvex.dll exports the JSON library's interface (jsoncpp's Json:: classes) unchanged, so that a
# program linking only utilvex can use Json::Value, Json::Reader and Json::FastWriter.
#
# jsoncpp is built as a static library without export marks. Rebuilding it inside the DLL with
# its own JSON_DLL_BUILD switch would need its sources in this tree; instead the whole archive is
# linked into the DLL and a module-definition file, generated at build time from the archive's
# symbol table, lists its external Json:: symbols (functions, vtables, type information, static
# data) as exports. Callers compile with JSON_DLL, which makes <json/json.h> declare the classes
# dllimport, and link only utilvex's import library.
# With MSVC the same list would come from `dumpbin /symbols`; the GNU tools use ${CMAKE_NM}.
set(UTILVEX_JSON_DEF ${CMAKE_CURRENT_BINARY_DIR}/utilvex_json_exports.def)
add_custom_command(
  OUTPUT ${UTILVEX_JSON_DEF}
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DARCHIVE=$<TARGET_FILE:jsoncpp_static>
          -DOUTPUT=${UTILVEX_JSON_DEF} -P ${CMAKE_CURRENT_SOURCE_DIR}/json_exports_def.cmake
  DEPENDS $<TARGET_FILE:jsoncpp_static> ${CMAKE_CURRENT_SOURCE_DIR}/json_exports_def.cmake
  COMMENT "Listing the JSON library's symbols for utilvex.dll's exports"
  VERBATIM)
add_custom_target(utilvex_json_def DEPENDS ${UTILVEX_JSON_DEF})
add_dependencies(utilvex utilvex_json_def)

if(MINGW)
  target_link_options(utilvex PRIVATE ${UTILVEX_JSON_DEF})
  set_property(TARGET utilvex APPEND PROPERTY LINK_DEPENDS ${UTILVEX_JSON_DEF})
elseif(MSVC)
  target_link_options(utilvex PRIVATE /DEF:${UTILVEX_JSON_DEF})
endif()
target_link_libraries(utilvex PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,jsoncpp_static>")
# Users get the JSON headers and the switch that makes them import from the DLL, not the archive.
target_include_directories(utilvex SYSTEM PUBLIC
  $<TARGET_PROPERTY:jsoncpp_static,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(utilvex INTERFACE JSON_DLL)
