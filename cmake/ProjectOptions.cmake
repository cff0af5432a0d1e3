# Compiler settings shared by every target of the project: link `project_options` to get them.
add_library(project_options INTERFACE)
target_compile_features(project_options INTERFACE cxx_std_17)
target_compile_definitions(project_options INTERFACE
  WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)

if(MSVC)
  # Sources are UTF-8; narrow literals are bytes of code page 936 as on the target systems.
  target_compile_options(project_options INTERFACE /W4 /source-charset:utf-8 /execution-charset:.936)
else()
  target_compile_options(project_options INTERFACE
    -Wall -Wextra
    $<$<COMPILE_LANGUAGE:C,CXX>:-finput-charset=UTF-8 -fexec-charset=GBK>)
endif()

if(MINGW)
  # Link the C and C++ runtimes statically: the binaries then need only Windows system DLLs.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -static")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -static")
endif()
