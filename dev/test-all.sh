#!/usr/bin/env bash
# The one test command: installs what is missing, builds the Windows dependencies (cached),
# configures and builds the project, then runs every test under Wine in an Xvfb display.
# Usage: dev/test-all.sh [ctest arguments...]     e.g. dev/test-all.sh -R codecs
# Env:   BUILD_DIR (default build/release), JOBS (default: number of cores)
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$REPO/build/release}
JOBS=${JOBS:-$(nproc)}
t_start=$(date +%s)

prefix_line=$("$REPO/dev/setup-deps.sh" | tail -n 1)
export DEPS_PREFIX=${prefix_line#DEPS_PREFIX=}

echo "[test] configuring $BUILD_DIR"
cmake -S "$REPO" -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/toolchain-mingw64.cmake" \
  -DDEPS_PREFIX="$DEPS_PREFIX" -DCMAKE_BUILD_TYPE=Release --log-level=WARNING
echo "[test] building"
cmake --build "$BUILD_DIR" -j"$JOBS"
t_built=$(date +%s)

# shellcheck source=testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR"

set +e
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error "$@"
rc=$?
set -e
echo "[test] set-up and build $((t_built - t_start)) s, tests $(($(date +%s) - t_built)) s;" \
  "test output (screenshots, logs) in $BUILD_DIR/test-output"
exit $rc
