#!/usr/bin/env bash
# Builds and runs the zip reader benchmark under Wine: bench/unzip/run.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:-${BUILD_DIR:-$REPO/build/release}}
ROUNDS=${2:-3}
cmake --build "$BUILD_DIR" -j2 --target unzip_bench
# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR"
wine "$BUILD_DIR/bin/unzip_bench.exe" "$ROUNDS"
