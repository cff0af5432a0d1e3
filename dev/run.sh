#!/usr/bin/env bash
# The main job in one command: builds what is missing and opens a phone window on the simulated
# phone, as the parent client would, under Wine.
#   With a display ($DISPLAY set): the window opens there; the command ends when it is closed.
#   Without one: an Xvfb display is started, a screenshot of the window is left in
#   $BUILD_DIR/run-screenshot.png, and everything is stopped again.
# Usage: dev/run.sh            Env: BUILD_DIR (default build/release), JOBS, RUN_SECONDS (Xvfb
#                              case: how long the window runs before the screenshot, default 12)
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$REPO/build/release}
JOBS=${JOBS:-$(nproc)}
RUN_SECONDS=${RUN_SECONDS:-12}
VIDEO_PORT=${VIDEO_PORT:-27100}

say() { echo "[run] $*"; }

prefix_line=$("$REPO/dev/setup-deps.sh" | tail -n 1)
export DEPS_PREFIX=${prefix_line#DEPS_PREFIX=}

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  say "configuring $BUILD_DIR"
  cmake -S "$REPO" -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/toolchain-mingw64.cmake" \
    -DDEPS_PREFIX="$DEPS_PREFIX" -DCMAKE_BUILD_TYPE=Release --log-level=WARNING
fi
# The program and every stand-in it talks to; the tests are not needed for this.
targets=(vidlomo phone player kvmedia kvobs kestrix decodeqr parent_standin QXWebStatistics crashreport)
say "building ${targets[*]}"
cmake --build "$BUILD_DIR" -j"$JOBS" --target "${targets[@]}"

BIN="$BUILD_DIR/bin"
# shellcheck source=testbed.sh
source "$REPO/dev/testbed.sh"
if [ -n "${DISPLAY:-}" ]; then export TESTBED_KEEP_DISPLAY=1; fi
phone_pid=""
cleanup() {
  if [ -n "$phone_pid" ]; then kill "$phone_pid" 2>/dev/null || true; fi
  testbed_stop
}
trap cleanup EXIT
testbed_start "$BUILD_DIR"

say "starting the simulated phone (video 127.0.0.1:$VIDEO_PORT, control 127.0.0.1:$((VIDEO_PORT + 1)))"
wine "$BIN/phone.exe" --video-port "$VIDEO_PORT" --control-port "$((VIDEO_PORT + 1))" \
  --command-port "$((VIDEO_PORT + 2))" --files-port "$((VIDEO_PORT + 3))" >"$BUILD_DIR/run-phone.log" 2>&1 &
phone_pid=$!
# Files pushed from the console's "push" and "install" go to the phone's object store.
export KVOBS_STORE=http://127.0.0.1:$((VIDEO_PORT + 3))
sleep 2

# The launch object of a single phone, as the parent client would send it.
launch="$BUILD_DIR/run-launch.json"
show_adb=1  # the shell console opens beside the phone window
cat >"$launch" <<EOF
{"nWinID":1,"nOrderID":100001,"szDeviceTcpHost":"127.0.0.1:$((VIDEO_PORT + 1))","szDeviceVideoHost":"127.0.0.1:$VIDEO_PORT","szDevName":"云手机01","szUCID":"demo-user","nShowMult":0,"nBroadHW":0,"szPhoneName":"模拟手机","szDeviceSigner":"","nShowADB":$show_adb,"PostFolderName":"upload","HDIPArg":"","SDIPArg":"","nPngMode":0,"nIsRoot":0,"nRootUser":1,"nShakeUser":1,"nScanQRUser":1,"nOcrUser":0,"nVideoMode":0,"nRecodeTime":0}
EOF
# The launch object's Chinese texts go to the program in the system code page.
iconv -f UTF-8 -t GBK "$launch" >"$launch.gbk" && mv "$launch.gbk" "$launch"

cd "$BIN"
say "opening the phone window through the parent client stand-in"
wine parent_standin.exe --exit-with-children --log "$(winepath -w "$BUILD_DIR")\\run-parent.log" \
  --start "$(winepath -w "$BIN/vidlomo.exe")" "$(winepath -w "$launch")" >/dev/null 2>&1 &
parent_pid=$!

if [ -n "${TESTBED_KEEP_DISPLAY:-}" ]; then
  say "the phone window is on $DISPLAY; close it to end"
  wait "$parent_pid" || true
  exit 0
fi

sleep "$RUN_SECONDS"
shot="$BUILD_DIR/run-screenshot.png"
import -window root "$shot"
say "screenshot of the phone window: $shot"
say "messages the parent client received: $BUILD_DIR/run-parent.log"
kill "$parent_pid" 2>/dev/null || true
