#!/usr/bin/env bash
# Runs the stream player's benchmarks under the project's Wine test bed and prints their JSON
# lines: the time to the first picture against the start of a bare window (median of 5 runs
# each, the phone already running), then frames per second and CPU per frame at 720 x 1280 and
# 360 x 640, with a still screen (repeated pictures) and with every picture different.
# Usage: bench/player/run.sh [BUILD_DIR]   (default build/release; build it first)
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=$(cd "${1:-$REPO/build/release}" && pwd)
BIN="$BUILD_DIR/bin"
[ -f "$BIN/player_bench.exe" ] || { echo "build player_bench first" >&2; exit 1; }
# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR" >/dev/null 2>&1
testbed_start_phone "$BIN" || exit 1
video=$TESTBED_PHONE_VIDEO
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { sed -n 's/.*"ms":\([0-9.]*\).*/\1/p'; }
bare=$(for _ in 1 2 3 4 5; do wine "$BIN/player_bench.exe" bare-window | ms; done | median)
first=$(for _ in 1 2 3 4 5; do wine "$BIN/player_bench.exe" first-frame --port "$video" | ms; done | median)
echo "{\"bareWindowMs\":$bare,\"firstFrameMs\":$first,\"ratio\":$(awk "BEGIN{printf \"%.2f\", $first/$bare}")}"
for size in "720 1280" "360 640"; do
  set -- $size
  wine "$BIN/player_bench.exe" throughput --seconds 5 --width "$1" --height "$2"
  wine "$BIN/player_bench.exe" throughput --distinct --seconds 5 --width "$1" --height "$2"
done
