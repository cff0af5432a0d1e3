# Windows x86_64 through Debian's mingw-w64 cross compiler (posix thread model, so that
# std::thread and std::mutex work).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)

# The Windows dependencies live in a prefix outside the clone (dev/setup-deps.sh prints it and
# exports DEPS_PREFIX); Debian's own mingw packages (zlib) live in the mingw sysroot.
if(NOT DEPS_PREFIX AND DEFINED ENV{DEPS_PREFIX})
  set(DEPS_PREFIX "$ENV{DEPS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH "${DEPS_PREFIX}" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)   # host tools such as protoc
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs the test executables through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
