#!/usr/bin/env bash
# Download benchmark: a 100 MiB file from the local test server, fetched alternately by
# CHttp::DownloadFile (http_download_bench.exe) and by the curl tool of the same libcurl build,
# both under Wine in the test bed. Prints each round and the median speed ratio (curl time divided
# by ours: 1.0 is as fast as curl, higher is faster).
# Usage: bench/http/run_download_bench.sh [ROUNDS]   (env BUILD_DIR, default build/release; built first)
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${BUILD_DIR:-$REPO/build/release}
ROUNDS=${1:-5}
SIZE=$((100 * 1024 * 1024))

prefix_line=$("$REPO/dev/setup-deps.sh" | tail -n 1)
DEPS_PREFIX=${prefix_line#DEPS_PREFIX=}
CURL_EXE=$DEPS_PREFIX/bin/curl.exe
BENCH_EXE=$BUILD_DIR/bin/http_download_bench.exe
[ -f "$BENCH_EXE" ] || { echo "build http_download_bench first" >&2; exit 1; }

# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR"
[ -n "${TESTBED_HTTP_PORT:-}" ] || { echo "no test server" >&2; exit 1; }

URL=http://127.0.0.1:$TESTBED_HTTP_PORT/file/$SIZE
WORK=$BUILD_DIR/bench-work/http
mkdir -p "$WORK"
OURS_OUT=$(winepath -w "$WORK/ours.bin")
CURL_OUT=$(winepath -w "$WORK/curl.bin")

ours=() theirs=()
for round in $(seq 1 "$ROUNDS"); do
  line=$(wine "$BENCH_EXE" "$URL" "$OURS_OUT" | tr -d '\r')
  t_ours=$(sed -n 's/^seconds=\([0-9.]*\) .*/\1/p' <<<"$line")
  bytes=$(sed -n 's/.* bytes=\([0-9]*\) .*/\1/p' <<<"$line")
  [ "$bytes" = "$SIZE" ] || { echo "DownloadFile stored $bytes bytes: $line" >&2; exit 1; }
  rm -f "$WORK/curl.bin"
  t_curl=$(wine "$CURL_EXE" -s -o "$CURL_OUT" -w '%{time_total}' "$URL" | tr -d '\r')
  [ "$(stat -c %s "$WORK/curl.bin")" = "$SIZE" ] || { echo "curl stored a short file" >&2; exit 1; }
  cmp -s "$WORK/ours.bin" "$WORK/curl.bin" || { echo "the two downloads differ" >&2; exit 1; }
  ours+=("$t_ours") theirs+=("$t_curl")
  printf 'round %d: DownloadFile %.3f s (%.0f MiB/s), curl %.3f s (%.0f MiB/s)\n' "$round" \
    "$t_ours" "$(echo "100 / $t_ours" | bc -l)" "$t_curl" "$(echo "100 / $t_curl" | bc -l)"
done
rm -f "$WORK/ours.bin" "$WORK/curl.bin"

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
m_ours=$(median "${ours[@]}")
m_curl=$(median "${theirs[@]}")
printf 'median: DownloadFile %.3f s, curl %.3f s, speed ratio (curl time / ours) %.3f\n' \
  "$m_ours" "$m_curl" "$(echo "$m_curl / $m_ours" | bc -l)"
