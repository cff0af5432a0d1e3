#!/usr/bin/env bash
# Builds and runs the store benchmark under Wine: bench/stores/run.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:-${BUILD_DIR:-$REPO/build/release}}
ROUNDS=${2:-5}
# shellcheck source=../support/bench_run.sh
source "$REPO/bench/support/bench_run.sh"
BENCH_WORK_DIR=$BUILD_DIR/bench-work/stores
bench_run stores_bench "$ROUNDS"
