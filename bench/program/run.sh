#!/usr/bin/env bash
# Time from the start of the program to its first phone picture on screen, against the start of
# a bare Win32 window in the same run: the test bed, the simulated phone already running, then
# 5 starts of each (the bare ones first); prints the medians and their ratio as one JSON line
# (the single runs go to stderr).
# Usage: bench/program/run.sh [BUILD_DIR]   (default build/release; build program_bench first,
#        which brings vidlomo and the stand-ins it needs)
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=$(cd "${1:-$REPO/build/release}" && pwd)
BIN="$BUILD_DIR/bin"
for f in program_bench.exe vidlomo.exe phone.exe player.dll KVMediaView.dll; do
  [ -f "$BIN/$f" ] || { echo "$BIN/$f missing: build program_bench first" >&2; exit 1; }
done
# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR" >/dev/null 2>&1
testbed_start_phone "$BIN" || exit 1
video=$TESTBED_PHONE_VIDEO
control=$TESTBED_PHONE_CONTROL
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { local line; line=$(cat); echo "$line" >&2; sed -n 's/.*"ms":\([0-9.]*\).*/\1/p' <<<"$line"; }
bare=$(for _ in 1 2 3 4 5; do wine "$BIN/program_bench.exe" launch-bare | ms; done | median)
first=$(for _ in 1 2 3 4 5; do
  wine "$BIN/program_bench.exe" launch-program --video-port "$video" --control-port "$control" | ms
done | median)
echo "{\"bareWindowMs\":$bare,\"firstFrameMs\":$first,\"ratio\":$(awk "BEGIN{printf \"%.2f\", $first/$bare}")}"
