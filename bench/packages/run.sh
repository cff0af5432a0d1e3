#!/usr/bin/env bash
# Builds and runs the package import benchmark under Wine:
#   bench/packages/run.sh [BUILD_DIR] [ROUNDS]
# minizip's tools come from the set-up's prefix (dev/setup-deps.sh builds them into tool/).
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:-${BUILD_DIR:-$REPO/build/release}}
ROUNDS=${2:-3}
PREFIX=$(sed -n 's/^DEPS_PREFIX:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")
[ -x "$PREFIX/tool/miniunz.exe" ] && [ -x "$PREFIX/tool/minizip.exe" ] || {
  echo "miniunz.exe/minizip.exe missing in $PREFIX/tool: run dev/setup-deps.sh and configure again" >&2
  exit 1
}
cmake --build "$BUILD_DIR" -j2 --target package_import_bench
# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR"
wine "$BUILD_DIR/bin/package_import_bench.exe" "$(winepath -w "$PREFIX/tool")" "$ROUNDS"
