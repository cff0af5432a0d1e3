#!/usr/bin/env bash
# Runs the stream player's benchmarks under the project's Wine test bed and prints their JSON
# lines, plus the ratio of the time to the first picture to the start of a bare window.
# Usage: bench/player/run.sh [BUILD_DIR]   (default build/release; build it first)
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=$(cd "${1:-$REPO/build/release}" && pwd)
BENCH="$BUILD_DIR/bin/player_bench.exe"
[ -f "$BENCH" ] || { echo "build player_bench first" >&2; exit 1; }
# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR" >/dev/null 2>&1
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { sed -n 's/.*"ms":\([0-9.]*\).*/\1/p'; }
bare=$(for i in 1 2 3 4 5; do wine "$BENCH" bare-window | ms; done | median)
first=$(for i in 1 2 3 4 5; do wine "$BENCH" first-frame | ms; done | median)
echo "{\"bareWindowMs\":$bare,\"firstFrameMs\":$first,\"ratio\":$(awk "BEGIN{printf \"%.2f\", $first/$bare}")}"
wine "$BENCH" throughput --seconds 5 --width 720 --height 1280
wine "$BENCH" throughput --seconds 5 --width 360 --height 640
