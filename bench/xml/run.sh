#!/usr/bin/env bash
# Builds and runs the XML benchmark under Wine: bench/xml/run.sh [BUILD_DIR]
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:-${BUILD_DIR:-$REPO/build/release}}
# shellcheck source=../support/bench_run.sh
source "$REPO/bench/support/bench_run.sh"
bench_run xml_bench
