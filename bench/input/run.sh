#!/usr/bin/env bash
# Runs the input benchmark under the project's Wine test bed: touch events per second in one
# process, then the click-to-phone latency against the running program (the simulated phone is
# started by the benchmark itself). Prints one JSON line each.
# Usage: bench/input/run.sh [BUILD_DIR] [ROUNDS]   (default build/release, 50 rounds; build
#        input_bench first, which brings vidlomo and the stand-ins it needs)
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=$(cd "${1:-$REPO/build/release}" && pwd)
BENCH="$BUILD_DIR/bin/input_bench.exe"
[ -f "$BENCH" ] || { echo "build input_bench first" >&2; exit 1; }
# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
work=$(mktemp -d)
cleanup() { testbed_stop; rm -rf "$work"; }
trap cleanup EXIT
testbed_start "$BUILD_DIR" >/dev/null 2>&1
cd "$work"
wine "$BENCH" throughput 2
wine "$BENCH" latency "${2:-50}"
