#!/usr/bin/env bash
# Installs the host packages the build and the test bed need, then cross-builds the Windows
# (x86_64, mingw-w64 posix) static libraries from Debian's source packages into a prefix that is
# cached outside the clone, keyed by what is built. A second run finds the cache and takes seconds.
#
# Usage: dev/setup-deps.sh            installs and builds what is missing; last line: DEPS_PREFIX=...
#        dev/setup-deps.sh --prefix   prints the prefix this script builds into, does nothing else
# Env:   VIDLOMO_CACHE   cache root (default: $XDG_CACHE_HOME or ~/.cache, then /vidlomo)
#        JOBS            parallel build jobs (default: number of cores)
#        SKIP_APT=1      do not install host packages
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO=$(cd "$HERE/.." && pwd)
CACHE=${VIDLOMO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vidlomo}
JOBS=${JOBS:-$(nproc)}

# Every Debian source package built below, and the host packages of the build and the test bed.
SOURCE_PACKAGES=(cjson libjsoncpp curl protobuf zlib pugixml tinyxml2)
HOST_PACKAGES=(cmake ninja-build dpkg-dev patch make g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  libz-mingw-w64-dev protobuf-compiler googletest wine wine64 xvfb xauth locales
  imagemagick x11-apps xdotool xclip libgl1 libglx-mesa0 libgl1-mesa-dri
  fonts-liberation fonts-dejavu-core fonts-droid-fallback openssl python3 qrencode)

say() { printf '[setup] %s\n' "$*" >&2; }

# The cache key covers the recipe (the functions that fetch and build, the package list, the
# toolchain file) and the cross compiler's version; other edits of this script keep the cache.
cache_key() {
  local compiler="none"
  command -v x86_64-w64-mingw32-g++-posix >/dev/null && compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
  { declare -f fetch_source fetch_sources cmake_build write_minizip_cmake build_all; echo "${SOURCE_PACKAGES[*]}"
    cat "$REPO/cmake/toolchain-mingw64.cmake"; echo "$compiler"; } | sha256sum | cut -c1-16
}

install_host_packages() {
  local missing=()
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

# Fetches one source package; when the newest version is missing on the mirror (security updates
# sometimes are), falls back to the other versions the package lists know of.
fetch_source() {
  local pkg=$1 v
  apt-get source --download-only "$pkg" && return 0
  for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p'); do
    rm -f "${pkg}"_*
    apt-get source --download-only "$pkg=$v" && return 0
  done
  echo "cannot fetch the source package $pkg" >&2
  return 1
}

fetch_sources() {
  mkdir -p "$SRC"
  cd "$SRC" || return 1
  local p d
  for p in "${SOURCE_PACKAGES[@]}"; do fetch_source "$p" || return 1; done
  for d in *.dsc; do dpkg-source -x "$d" >/dev/null || return 1; done
  # curl's series ends with patches that only rename the library for other TLS flavours;
  # Debian reverses them for the main build, and so do we.
  (cd curl-*/ && patch -s -R -p1 <debian/patches/99_nss.patch && patch -s -R -p1 <debian/patches/90_gnutls.patch)
}

# run_step NAME CMD...: runs a step with its output in the log folder; shows the log's tail on failure.
run_step() {
  local name=$1 t0 rc
  shift
  t0=$(date +%s)
  say "building $name"
  set +e
  ("$@") >"$LOGS/$name.log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    say "$name FAILED; last lines of $LOGS/$name.log:"
    tail -n 40 "$LOGS/$name.log" >&2
    exit 1
  fi
  say "$name done in $(($(date +%s) - t0)) s"
}

cmake_build() {  # cmake_build SOURCE BUILD [cmake args...]
  local s=$1 b=$2
  shift 2
  cmake -S "$s" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/toolchain-mingw64.cmake" \
    -DDEPS_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@"
  cmake --build "$b" -j"$JOBS"
  cmake --install "$b"
}

write_minizip_cmake() {
  # zlib's contrib/minizip ships only autotools files; this mirrors its Makefile.am.
  cat >"$1/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(minizip VERSION 1.2.13 LANGUAGES C)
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
CMAKE
}

build_all() {
  local cjson jsoncpp curl protobuf zlib pugixml tinyxml2
  cjson=$(echo "$SRC"/cjson-*/) jsoncpp=$(echo "$SRC"/libjsoncpp-*/) curl=$(echo "$SRC"/curl-*/)
  protobuf=$(echo "$SRC"/protobuf-*/) zlib=$(echo "$SRC"/zlib-*/) pugixml=$(echo "$SRC"/pugixml-*/)
  tinyxml2=$(echo "$SRC"/tinyxml2-*/)

  # Without these cJSON adds -fstack-protector-strong and exports its symbols from a static lib.
  run_step cjson cmake_build "$cjson" "$BLD/cjson" -DBUILD_SHARED_LIBS=OFF -DENABLE_CJSON_TEST=OFF \
    -DENABLE_CJSON_UTILS=ON -DENABLE_CUSTOM_COMPILER_FLAGS=OFF -DENABLE_PUBLIC_SYMBOLS=OFF \
    -DENABLE_HIDDEN_SYMBOLS=ON
  run_step jsoncpp cmake_build "$jsoncpp" "$BLD/jsoncpp" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
    -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF
  write_minizip_cmake "$zlib/contrib/minizip"
  run_step minizip cmake_build "$zlib/contrib/minizip" "$BLD/minizip" -DZLIB_USE_STATIC_LIBS=ON
  run_step pugixml cmake_build "$pugixml" "$BLD/pugixml" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
  # Only the XML benchmark (bench/xml) uses it, as a point of comparison.
  run_step tinyxml2 cmake_build "$tinyxml2" "$BLD/tinyxml2" -DBUILD_SHARED_LIBS=OFF -Dtinyxml2_BUILD_TESTING=OFF
  # The CA paths must be "none": otherwise a Linux path is baked into the Windows binaries.
  run_step curl cmake_build "$curl" "$BLD/curl" -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=ON \
    -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
    -DCURL_WINDOWS_SSPI=ON -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF \
    -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_USE_GSSAPI=OFF -DCURL_DISABLE_LDAP=ON \
    -DCURL_DISABLE_LDAPS=ON -DENABLE_UNICODE=OFF
  # Runtime only: code generation uses Debian's native protoc of the same version.
  run_step protobuf cmake_build "$protobuf" "$BLD/protobuf" -Dprotobuf_BUILD_SHARED_LIBS=OFF \
    -Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_BUILD_LIBPROTOC=OFF \
    -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_BUILD_EXAMPLES=OFF
  run_step googletest cmake_build /usr/src/googletest "$BLD/googletest" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
}

main() {
  if [ "${1:-}" = "--prefix" ]; then
    echo "$CACHE/$(cache_key)/prefix"
    return 0
  fi
  [ "${SKIP_APT:-0}" = 1 ] || install_host_packages

  local key root
  key=$(cache_key)
  root=$CACHE/$key
  PREFIX=$root/prefix SRC=$root/src BLD=$root/build LOGS=$root/logs
  # Several shells (or developers) may run this at once: one builds, the others wait for it.
  mkdir -p "$CACHE"
  exec 9>"$CACHE/.build.lock"
  if ! flock -n 9; then
    say "another set-up is building the libraries; waiting for it"
    flock 9
  fi
  if [ -f "$PREFIX/.complete" ]; then
    say "Windows libraries cached in $PREFIX"
  else
    local t0
    t0=$(date +%s)
    say "building the Windows libraries into $PREFIX (a few minutes, once)"
    rm -rf "$SRC" "$BLD" "$PREFIX" "$LOGS"
    mkdir -p "$SRC" "$BLD" "$PREFIX" "$LOGS"
    enable_deb_src
    say "fetching Debian sources: ${SOURCE_PACKAGES[*]}"
    fetch_sources >"$LOGS/fetch.log" 2>&1 || { tail -n 30 "$LOGS/fetch.log" >&2; exit 1; }
    build_all
    rm -rf "$SRC" "$BLD"
    date -u +%FT%TZ >"$PREFIX/.complete"
    say "all libraries built in $(($(date +%s) - t0)) s"
  fi
  echo "DEPS_PREFIX=$PREFIX"
}

main "$@"
