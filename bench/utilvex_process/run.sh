#!/usr/bin/env bash
# Captured console output against the same child writing to a file, and the process snapshot
# with 200 extra processes, through utilvex.dll.
# Usage: bench/utilvex_process/run.sh [BUILD_DIR] [LINES] [PROCESSES]
#   (default build/release, 3500000 lines of 15 bytes = 52.5 MB, 200 processes; build the target
#   process_bench first)
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:-$REPO/build/release}
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
BENCH_EXE=$BUILD_DIR/bin/process_bench.exe
if [ ! -f "$BENCH_EXE" ]; then
  echo "no $BENCH_EXE: build the target process_bench first" >&2
  exit 1
fi

# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR"
wine "$BENCH_EXE" "${2:-3500000}" "${3:-200}" </dev/null 2>/dev/null | tr -d '\r'
