# Test bed for running the Windows binaries under Wine: an Xvfb display on a free number, a Wine
# prefix of the project's own, and one wineserver kept alive for the run. Source this file, then:
#   testbed_start DIR   DIR holds the prefix (DIR/wineprefix) and the fake home; exports the
#                       environment every Wine process of the run needs
#   testbed_stop        stops what testbed_start started (by PID), keeps the prefix
# Start the display before any Wine process: a wineserver started without one makes later GUI
# programs fail to create windows.

TESTBED_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TESTBED_XVFB_PID=""
TESTBED_HTTP_PID=""

tb_say() { printf '[testbed] %s\n' "$*" >&2; }

testbed_env() {
  local dir=$1
  export WINEPREFIX=$dir/wineprefix
  export WINEARCH=win64
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # Code page 936 as on the target systems: Wine takes the ANSI code page from the locale.
  # (bash itself may warn about a locale generated after it started: harmless, so hushed)
  { export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8; } 2>/dev/null
  # A home that does not exist: the prefix then gets real Documents and Desktop folders of its
  # own instead of links into the user's home.
  export HOME=$dir/wine-home-absent
}

testbed_start_display() {
  if [ -n "${TESTBED_KEEP_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ]; then
    tb_say "using the display $DISPLAY"
    return 0
  fi
  local numfile
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  TESTBED_XVFB_PID=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$numfile" ] && break
    sleep 0.1
  done
  if [ ! -s "$numfile" ]; then
    tb_say "Xvfb did not start"
    rm -f "$numfile"
    return 1
  fi
  export DISPLAY=:$(tr -d '[:space:]' <"$numfile")
  rm -f "$numfile"
  tb_say "Xvfb on $DISPLAY (pid $TESTBED_XVFB_PID)"
}

testbed_init_prefix() {
  # The marker holds the digest of the settings the prefix was made with: changed settings make
  # a fresh prefix.
  local want
  want=$(md5sum "$TESTBED_HERE/wine-fonts.reg" | cut -d' ' -f1)
  if [ "$(cat "$WINEPREFIX/.testbed-ready" 2>/dev/null)" = "$want" ]; then return 0; fi
  tb_say "creating the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot --init >/dev/null 2>&1 || { tb_say "wineboot failed"; return 1; }
  wineserver -w
  local reg
  reg=$(mktemp --suffix=.reg)
  # regedit reads a REGEDIT4 file in the ANSI code page.
  iconv -f UTF-8 -t GBK "$TESTBED_HERE/wine-fonts.reg" >"$reg"
  wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
  wineserver -w
  rm -f "$reg"
  echo "$want" >"$WINEPREFIX/.testbed-ready"
}

# The local HTTP server of the HTTP client's tests (tests/scripts/test_server.py) on 127.0.0.1 and a
# free port; exports TESTBED_HTTP_PORT, which Wine passes on to the test programs.
testbed_start_http_server() {
  local dir=$1 script=$TESTBED_HERE/../tests/scripts/test_server.py
  [ -f "$script" ] || return 0
  local portfile=$dir/http-server.port
  rm -f "$portfile"
  mkdir -p "$dir"
  python3 "$script" --port-file "$portfile" >/dev/null 2>&1 &
  TESTBED_HTTP_PID=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$portfile" ] && break
    sleep 0.1
  done
  if [ ! -s "$portfile" ]; then
    # Not fatal for the other areas: the HTTP tests report the missing port themselves.
    tb_say "the HTTP test server did not start"
    return 0
  fi
  export TESTBED_HTTP_PORT=$(tr -d '[:space:]' <"$portfile")
  tb_say "HTTP test server on 127.0.0.1:$TESTBED_HTTP_PORT (pid $TESTBED_HTTP_PID)"
}

# Starts the simulated phone (BIN/phone.exe) on free ports and waits until it listens; exports
# TESTBED_PHONE_PID, TESTBED_PHONE_VIDEO and TESTBED_PHONE_CONTROL. Stopped by testbed_stop.
TESTBED_PHONE_PID=""
testbed_start_phone() {
  local ports
  ports=$(mktemp -u --suffix=.json)
  wine "$1/phone.exe" --ports-file "$(winepath -w "$ports")" >/dev/null 2>&1 &
  TESTBED_PHONE_PID=$!
  for _ in $(seq 1 100); do [ -s "$ports" ] && break; sleep 0.1; done
  TESTBED_PHONE_VIDEO=$(sed -n 's/.*"video":\([0-9]*\).*/\1/p' "$ports" 2>/dev/null)
  TESTBED_PHONE_CONTROL=$(sed -n 's/.*"control":\([0-9]*\).*/\1/p' "$ports" 2>/dev/null)
  rm -f "$ports"
  export TESTBED_PHONE_PID TESTBED_PHONE_VIDEO TESTBED_PHONE_CONTROL
  [ -n "$TESTBED_PHONE_VIDEO" ] && [ -n "$TESTBED_PHONE_CONTROL" ] || { tb_say "phone.exe did not start"; return 1; }
}

testbed_start() {
  testbed_env "$1"
  testbed_start_display || return 1
  testbed_start_http_server "$1"
  testbed_init_prefix || return 1
  wineserver -p
  # The first process brings up the prefix's desktop process with this display.
  wine cmd /c exit 0 >/dev/null 2>&1
  tb_say "wineserver up, prefix $WINEPREFIX"
}

testbed_stop() {
  if [ -n "$TESTBED_PHONE_PID" ]; then
    kill "$TESTBED_PHONE_PID" 2>/dev/null || true
    TESTBED_PHONE_PID=""
  fi
  if [ -n "$TESTBED_HTTP_PID" ]; then
    kill "$TESTBED_HTTP_PID" 2>/dev/null || true
    wait "$TESTBED_HTTP_PID" 2>/dev/null || true
    TESTBED_HTTP_PID=""
  fi
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$TESTBED_XVFB_PID" ]; then
    kill "$TESTBED_XVFB_PID" 2>/dev/null || true
    wait "$TESTBED_XVFB_PID" 2>/dev/null || true
    TESTBED_XVFB_PID=""
  fi
}
