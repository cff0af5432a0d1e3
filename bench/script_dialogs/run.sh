#!/usr/bin/env bash
# Builds and runs the script list benchmark under Wine:
# bench/script_dialogs/run.sh [BUILD_DIR] [ROUNDS] [SCRIPTS (10000)]
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:-${BUILD_DIR:-$REPO/build/release}}
ROUNDS=${2:-3}
cmake --build "$BUILD_DIR" -j2 --target script_list_bench
# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR" >/dev/null 2>&1
mkdir -p "$BUILD_DIR/bench-work/script_dialogs"
cd "$BUILD_DIR/bench-work/script_dialogs"
wine "$BUILD_DIR/bin/script_list_bench.exe" "$ROUNDS" "${3:-10000}"
