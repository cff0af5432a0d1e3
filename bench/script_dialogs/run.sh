#!/usr/bin/env bash
# Builds and runs the script list benchmark under Wine:
# bench/script_dialogs/run.sh [BUILD_DIR] [ROUNDS] [SCRIPTS (10000)]
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:-${BUILD_DIR:-$REPO/build/release}}
ROUNDS=${2:-3}
# shellcheck source=../support/bench_run.sh
source "$REPO/bench/support/bench_run.sh"
BENCH_WORK_DIR=$BUILD_DIR/bench-work/script_dialogs
bench_run script_list_bench "$ROUNDS" "${3:-10000}"
