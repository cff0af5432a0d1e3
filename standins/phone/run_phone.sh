#!/usr/bin/env bash
# Starts the simulated phone under the project's Wine test bed on fixed ports and keeps it
# running until Ctrl+C; prints the launch-object members that point a program at it.
# Usage: standins/phone/run_phone.sh [BUILD_DIR] [VIDEO_PORT]
#   BUILD_DIR   where phone.exe was built (default build/release)
#   VIDEO_PORT  the video port; control, command and files ports follow it (default 27100..27103)
# Drive it from another shell, one command per line (see command_server.h), for example:
#   exec 3<>/dev/tcp/127.0.0.1/27102; echo "rotate 2" >&3; read -r answer <&3; echo "$answer"
set -euo pipefail
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=$(cd "${1:-$REPO/build/release}" && pwd)
VIDEO=${2:-27100}
PHONE="$BUILD_DIR/bin/phone.exe"
[ -f "$PHONE" ] || { echo "build phone.exe first (cmake --build $BUILD_DIR --target phone)" >&2; exit 1; }
# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
if [ -n "${DISPLAY:-}" ]; then export TESTBED_KEEP_DISPLAY=1; fi
trap testbed_stop EXIT
testbed_start "$BUILD_DIR"
echo "launch object: \"szDeviceVideoHost\":\"127.0.0.1:$VIDEO\", \"szDeviceTcpHost\":\"127.0.0.1:$((VIDEO + 1))\""
echo "test commands: 127.0.0.1:$((VIDEO + 2)); object store: KVOBS_STORE=http://127.0.0.1:$((VIDEO + 3)); Ctrl+C ends"
wine "$PHONE" --video-port "$VIDEO" --control-port "$((VIDEO + 1))" --command-port "$((VIDEO + 2))" --files-port "$((VIDEO + 3))" \
  --log "$(winepath -w "$BUILD_DIR")\\phone_calls.log"
