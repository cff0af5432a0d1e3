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
# shellcheck source=../support/bench_run.sh
source "$REPO/bench/support/bench_run.sh"
# The folder as Wine shows it (drive Z: is the root of the file system), known before the test bed starts.
bench_run package_import_bench "Z:${PREFIX//\//\\}\\tool" "$ROUNDS"
