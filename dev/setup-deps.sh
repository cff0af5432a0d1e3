#!/usr/bin/env bash
# Installs the host packages the build and the test bed need, then cross-builds the Windows
# (x86_64, mingw-w64 posix) static libraries from Debian's source packages. Each library is cached
# outside the clone in a folder keyed by its own recipe, so adding or changing one library rebuilds
# only that one; the prefix the project uses is put together from them with hard links.
# A second run finds everything cached and takes seconds.
#
# Usage: dev/setup-deps.sh            installs and builds what is missing; last line: DEPS_PREFIX=...
#        dev/setup-deps.sh --prefix   prints the prefix, does nothing else
# Env:   VIDLOMO_CACHE   cache root (default: $XDG_CACHE_HOME or ~/.cache, then /vidlomo)
#        JOBS            parallel build jobs (default: number of cores)
#        SKIP_APT=1      do not install host packages
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO=$(cd "$HERE/.." && pwd)
CACHE=${VIDLOMO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vidlomo}
JOBS=${JOBS:-$(nproc)}

# The libraries, in build order, and the host packages of the build and the test bed.
LIBRARIES=(cjson jsoncpp minizip pugixml tinyxml2 zbar curl protobuf googletest 7zip)
HOST_PACKAGES=(cmake ninja-build dpkg-dev patch make autoconf automake libtool pkg-config
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  libz-mingw-w64-dev protobuf-compiler googletest wine wine64 xvfb xauth locales
  imagemagick x11-apps xdotool xclip fonts-wqy-microhei libgl1 libglx-mesa0 libgl1-mesa-dri
  fonts-liberation fonts-dejavu-core fonts-droid-fallback openssl python3 qrencode
  aapt android-framework-res)

say() { printf '[setup] %s\n' "$*" >&2; }

install_host_packages() {
  local missing=() p
  for p in "${HOST_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing host packages: ${missing[*]}"
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
      --no-install-recommends "${missing[@]}" >/dev/null
  else
    say "host packages present"
  fi
  # The target systems run code page 936; Wine takes it from LANG=zh_CN.UTF-8.
  if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
    say "generating the zh_CN.UTF-8 locale"
    sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >>/etc/locale.gen
    locale-gen >/dev/null
  fi
}

# A new machine lists only binary packages; add the matching source entries once.
enable_deb_src() {
  local list=/etc/apt/sources.list.d/vidlomo-deb-src.sources
  [ -f "$list" ] && return 0
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src' /etc/apt/sources.list; then
    return 0
  fi
  say "adding deb-src entries"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Types:[^\n]*deb/ {sub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f"
  done >"$list.tmp"
  mv "$list.tmp" "$list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/vidlomo-deb-src.list
  fi
  apt-get -o DPkg::Lock::Timeout=600 update -qq
}

# unpack_source PACKAGE: fetches a Debian source package into the current folder and unpacks it
# with Debian's patches applied; prints the unpacked folder. When the newest version is missing on
# the mirror (security updates sometimes are), falls back to the other versions apt knows of.
unpack_source() {
  local pkg=$1 v
  if ! apt-get source --download-only "$pkg" >&2; then
    local ok=0
    for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p'); do
      rm -f "${pkg}"_*
      if apt-get source --download-only "$pkg=$v" >&2; then ok=1; break; fi
    done
    [ $ok = 1 ] || { echo "cannot fetch the source package $pkg" >&2; return 1; }
  fi
  dpkg-source -x "$(ls "${pkg}"_*.dsc | head -n 1)" >&2 || return 1
  ls -d "${pkg}"-*/ | head -n 1
}

cmake_build() {  # cmake_build SOURCE [cmake args...]: configure, build and install into $PREFIX
  local s=$1
  shift
  cmake -S "$s" -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@"
  cmake --build build -j"$JOBS"
  cmake --install build
}

# ---- one function per library: runs in an empty work folder, installs into $PREFIX ----

build_cjson() {
  local s
  s=$(unpack_source cjson)
  # Without these cJSON adds -fstack-protector-strong and exports its symbols from a static lib.
  cmake_build "$s" -DBUILD_SHARED_LIBS=OFF -DENABLE_CJSON_TEST=OFF -DENABLE_CJSON_UTILS=ON \
    -DENABLE_CUSTOM_COMPILER_FLAGS=OFF -DENABLE_PUBLIC_SYMBOLS=OFF -DENABLE_HIDDEN_SYMBOLS=ON
}

build_jsoncpp() {
  local s
  s=$(unpack_source libjsoncpp)
  cmake_build "$s" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
    -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF
}

build_minizip() {
  # zlib itself is Debian's mingw package; its contrib/minizip ships only autotools files, so it
  # gets a small CMakeLists that mirrors its Makefile.am: the library, and its tools miniunz.exe
  # and minizip.exe as tool\ of the prefix.
  local s
  s=$(unpack_source zlib)
  cat >"$s/contrib/minizip/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(minizip VERSION 1.2.13 LANGUAGES C)
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
set(MZ_SRCS ioapi.c mztools.c unzip.c zip.c iowin32.c)
set(MZ_HDRS crypt.h ioapi.h mztools.h unzip.h zip.h iowin32.h)
add_library(minizip STATIC ${MZ_SRCS})
target_link_libraries(minizip PUBLIC ZLIB::ZLIB)
target_include_directories(minizip PUBLIC
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}> $<INSTALL_INTERFACE:include/minizip>)
install(TARGETS minizip EXPORT minizipTargets ARCHIVE DESTINATION lib)
install(FILES ${MZ_HDRS} DESTINATION include/minizip)
install(EXPORT minizipTargets NAMESPACE minizip:: DESTINATION lib/cmake/minizip)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/minizipConfig.cmake
"include(CMakeFindDependencyMacro)
set(ZLIB_USE_STATIC_LIBS ON)
find_dependency(ZLIB)
include(\"\${CMAKE_CURRENT_LIST_DIR}/minizipTargets.cmake\")
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/minizipConfig.cmake DESTINATION lib/cmake/minizip)
# minizip's own command-line tools, the point of comparison of the package import benchmark.
add_executable(miniunz miniunz.c)
add_executable(minizip_tool minizip.c)
set_target_properties(minizip_tool PROPERTIES OUTPUT_NAME minizip)
foreach(tool miniunz minizip_tool)
  target_link_libraries(${tool} PRIVATE minizip)
  target_link_options(${tool} PRIVATE -static)
endforeach()
install(TARGETS miniunz minizip_tool RUNTIME DESTINATION tool)
CMAKE
  cmake_build "$s/contrib/minizip"
}

build_pugixml() {
  local s
  s=$(unpack_source pugixml)
  cmake_build "$s" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
}

build_tinyxml2() {
  # Only the XML benchmark uses it, as a point of comparison.
  local s
  s=$(unpack_source tinyxml2)
  cmake_build "$s" -DBUILD_SHARED_LIBS=OFF -Dtinyxml2_BUILD_TESTING=OFF
}

build_zbar() {
  # Only the image scanner of zbar's core library (for the QR decoder stand-in): its autotools
  # build would bring video, window and processor parts, so dev/deps/zbar holds a CMakeLists of
  # the scanner's sources and an iconv over the Windows code pages, which zbar needs to convert
  # the text of codes that name their character set.
  local s
  s=$(unpack_source zbar)
  cp "$REPO/dev/deps/zbar/CMakeLists.txt" "$s/"
  mkdir -p "$s/winiconv"
  cp "$REPO/dev/deps/zbar/iconv.h" "$REPO/dev/deps/zbar/iconv.c" "$s/winiconv/"
  # On 64-bit Windows a long is narrower than a pointer.
  sed -i 's/(long)&dcode->buf_alloc - (long)dcode/(char *)\&dcode->buf_alloc - (char *)dcode/' \
    "$s/zbar/decoder.c"
  cmake_build "$s"
}

build_curl() {
  local s
  s=$(unpack_source curl)
  # The series ends with patches that only rename the library for other TLS flavours; Debian
  # reverses them for its main build, and so do we.
  (cd "$s" && patch -s -R -p1 <debian/patches/99_nss.patch && patch -s -R -p1 <debian/patches/90_gnutls.patch)
  # The CA paths must be "none": otherwise a Linux path is baked into the Windows binaries.
  cmake_build "$s" -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=ON -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_WINDOWS_SSPI=ON -DCURL_CA_BUNDLE=none \
    -DCURL_CA_PATH=none -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF \
    -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF -DCURL_USE_LIBSSH2=OFF \
    -DCURL_USE_LIBSSH=OFF -DCURL_USE_GSSAPI=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON \
    -DENABLE_UNICODE=OFF
}

build_protobuf() {
  # Runtime only: code generation uses Debian's native protoc of the same version.
  local s
  s=$(unpack_source protobuf)
  cmake_build "$s" -Dprotobuf_BUILD_SHARED_LIBS=OFF -Dprotobuf_BUILD_TESTS=OFF \
    -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_BUILD_LIBPROTOC=OFF -Dprotobuf_WITH_ZLIB=OFF \
    -Dprotobuf_BUILD_EXAMPLES=OFF
}

build_googletest() {
  # Debian's googletest package is the source itself.
  cmake_build /usr/src/googletest -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
    -Dgtest_disable_pthreads=OFF
}

build_7zip() {
  # Not a library: the real archive tool that utilvex's package helper starts as tool\7z.exe.
  # The standalone console bundle links everything in (no DLL beside it); Debian's source has the
  # RAR code removed.
  local s
  s=$(unpack_source 7zip)
  make -C "$s/CPP/7zip/Bundles/Alone2" -f makefile.gcc -j"$JOBS" IS_MINGW=1 DISABLE_RAR=1 \
    SystemDrive=C: CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
    RC=x86_64-w64-mingw32-windres CROSS_COMPILE=x86_64-w64-mingw32-
  mkdir -p "$PREFIX/tool"
  cp "$s/CPP/7zip/Bundles/Alone2/_o/7zz.exe" "$PREFIX/tool/7z.exe"
}

# ---- caching ----

# A library's key covers its recipe, the shared build functions, the toolchain file, the cross
# compiler's version and the recipe's own files under dev/deps/<library> if it has any; other
# edits of this script keep the cache.
library_key() {
  local compiler="none"
  command -v x86_64-w64-mingw32-g++-posix >/dev/null && compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
  { declare -f "build_$1" unpack_source cmake_build; cat "$REPO/cmake/toolchain-mingw64.cmake"
    echo "$compiler"
    if [ -d "$REPO/dev/deps/$1" ]; then cat "$REPO/dev/deps/$1"/*; fi; } | sha256sum | cut -c1-12
}

library_dir() { echo "$CACHE/lib/$1-$(library_key "$1")"; }

prefix_dir() {
  local l keys=""
  for l in "${LIBRARIES[@]}"; do keys+="$l-$(library_key "$l") "; done
  echo "$CACHE/prefix-$(echo "$keys" | sha256sum | cut -c1-12)"
}

build_library() {
  local name=$1 dir work t0 rc
  dir=$(library_dir "$name")
  [ -f "$dir/.complete" ] && return 0
  work=$CACHE/work/$name
  rm -rf "$work" "$dir"
  mkdir -p "$work" "$CACHE/logs"
  t0=$(date +%s)
  say "building $name"
  set +e
  (cd "$work" || exit 1; PREFIX=$dir; set -e; "build_$name") >"$CACHE/logs/$name.log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    say "$name FAILED; last lines of $CACHE/logs/$name.log:"
    tail -n 40 "$CACHE/logs/$name.log" >&2
    exit 1
  fi
  rm -rf "$work"
  date -u +%FT%TZ >"$dir/.complete"
  say "$name done in $(($(date +%s) - t0)) s"
}

# The prefix holds every library's files as hard links (CMake's package files are relative).
compose_prefix() {
  local prefix=$1 l
  rm -rf "$prefix.tmp"
  mkdir -p "$prefix.tmp"
  for l in "${LIBRARIES[@]}"; do cp -alf "$(library_dir "$l")/." "$prefix.tmp/"; done
  rm -f "$prefix.tmp/.complete"
  date -u +%FT%TZ >"$prefix.tmp/.complete"
  mv "$prefix.tmp" "$prefix"
}

main() {
  if [ "${1:-}" = "--prefix" ]; then
    prefix_dir
    return 0
  fi
  [ "${SKIP_APT:-0}" = 1 ] || install_host_packages

  local prefix l
  prefix=$(prefix_dir)
  if [ ! -f "$prefix/.complete" ]; then
    # Several shells (or developers) may run this at once: one builds, the others wait for it.
    mkdir -p "$CACHE"
    exec 9>"$CACHE/.build.lock"
    if ! flock -n 9; then
      say "another set-up is building the libraries; waiting for it"
      flock 9
    fi
  fi
  if [ -f "$prefix/.complete" ]; then
    say "Windows libraries cached in $prefix"
  else
    local t0
    t0=$(date +%s)
    for l in "${LIBRARIES[@]}"; do
      if [ ! -f "$(library_dir "$l")/.complete" ]; then enable_deb_src; break; fi
    done
    for l in "${LIBRARIES[@]}"; do build_library "$l"; done
    compose_prefix "$prefix"
    say "libraries ready in $(($(date +%s) - t0)) s: $prefix"
  fi
  echo "DEPS_PREFIX=$prefix"
}

main "$@"
