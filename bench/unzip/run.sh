#!/usr/bin/env bash
# Builds and runs the zip reader benchmark under Wine: bench/unzip/run.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:-${BUILD_DIR:-$REPO/build/release}}
ROUNDS=${2:-3}
# shellcheck source=../support/bench_run.sh
source "$REPO/bench/support/bench_run.sh"
bench_run unzip_bench "$ROUNDS"
