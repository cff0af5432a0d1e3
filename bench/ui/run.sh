#!/usr/bin/env bash
# Runs the toolkit benchmark under the project's Wine test bed and prints its JSON line.
# Usage: bench/ui/run.sh [BUILD_DIR] [ROUNDS]   (default build/release; build ui_bench first)
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=$(cd "${1:-$REPO/build/release}" && pwd)
BENCH="$BUILD_DIR/bin/ui_bench.exe"
[ -f "$BENCH" ] || { echo "build ui_bench first" >&2; exit 1; }
# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR" >/dev/null 2>&1
wine "$BENCH" "${2:-500}"
