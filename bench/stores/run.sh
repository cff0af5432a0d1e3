#!/usr/bin/env bash
# Builds and runs the store benchmark under Wine: bench/stores/run.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:-${BUILD_DIR:-$REPO/build/release}}
ROUNDS=${2:-5}
cmake --build "$BUILD_DIR" -j2 --target stores_bench
# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR"
mkdir -p "$BUILD_DIR/bench-work/stores"
cd "$BUILD_DIR/bench-work/stores"
wine "$BUILD_DIR/bin/stores_bench.exe" "$ROUNDS"
