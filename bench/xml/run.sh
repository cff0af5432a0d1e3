#!/usr/bin/env bash
# Builds and runs the XML benchmark under Wine: bench/xml/run.sh [BUILD_DIR]
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:-${BUILD_DIR:-$REPO/build/release}}
cmake --build "$BUILD_DIR" -j2 --target xml_bench
# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR"
wine "$BUILD_DIR/bin/xml_bench.exe"
