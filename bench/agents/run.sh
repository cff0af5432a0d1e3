#!/usr/bin/env bash
# Runs the phone agent benchmark under the project's Wine test bed: registrations handled per
# second and the time from a script start to the last of 100 agents reporting it sent, on
# loopback. Prints one JSON line each.
# Usage: bench/agents/run.sh [BUILD_DIR] [ROUNDS]   (default build/release, 5 rounds; build
#        agent_bench first)
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=$(cd "${1:-$REPO/build/release}" && pwd)
BENCH="$BUILD_DIR/bin/agent_bench.exe"
[ -f "$BENCH" ] || { echo "build agent_bench first" >&2; exit 1; }
# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR" >/dev/null 2>&1
wine "$BENCH" "${2:-5}"
