# The Windows builds of the third-party libraries, made by dev/setup-deps.sh into DEPS_PREFIX.
set(ZLIB_USE_STATIC_LIBS ON)   # Debian's libz-mingw-w64-dev ships libz.a beside the DLL import lib
find_package(ZLIB REQUIRED)
find_package(cJSON CONFIG REQUIRED)        # cjson
find_package(jsoncpp CONFIG REQUIRED)      # JsonCpp::JsonCpp
find_package(minizip CONFIG REQUIRED)      # minizip::minizip
find_package(CURL CONFIG REQUIRED)         # CURL::libcurl
find_package(Protobuf CONFIG REQUIRED)     # protobuf::libprotobuf
find_package(pugixml CONFIG REQUIRED)      # pugixml::pugixml
find_package(zbar CONFIG REQUIRED)         # zbar::zbar (image scanner only; the QR decoder stand-in)
if(VIDLOMO_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)      # GTest::gtest, GTest::gmock
endif()

# cJSON is linked statically; without this its header marks every function dllimport.
if(TARGET cjson)
  set_property(TARGET cjson APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS CJSON_HIDE_SYMBOLS)
endif()

# protobuf_generate() runs protobuf::protoc: the native compiler of the same version.
if(NOT TARGET protobuf::protoc)
  find_program(PROTOC_NATIVE protoc REQUIRED)
  add_executable(protobuf::protoc IMPORTED)
  set_target_properties(protobuf::protoc PROPERTIES IMPORTED_LOCATION ${PROTOC_NATIVE})
endif()

# The real archive tool (7-Zip's standalone console program, cross-built by dev/setup-deps.sh):
# utilvex's package helper starts it as tool\7z.exe beside the host program.
set(SEVENZIP_EXE ${DEPS_PREFIX}/tool/7z.exe)
if(NOT EXISTS ${SEVENZIP_EXE})
  message(FATAL_ERROR "${SEVENZIP_EXE} is missing: run dev/setup-deps.sh")
endif()
