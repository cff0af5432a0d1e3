#!/usr/bin/env bash
# Codec throughput next to OpenSSL's on this machine, as ratios.
# Usage: bench/codecs/run.sh [BUILD_DIR]     (default build/release; builds nothing)
# Runs codecs_bench.exe under Wine in the test bed, then `openssl speed` for the same algorithms
# (16384-byte pieces), and prints each pair with its ratio and the aim. Both sides divide by user
# CPU time (openssl speed's default; codecs_bench the same), so other load on the machine does
# not tilt the ratios.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:-$REPO/build/release}
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
BENCH_EXE=$BUILD_DIR/bin/codecs_bench.exe
OPENSSL_SECONDS=${OPENSSL_SECONDS:-3}

if [ ! -f "$BENCH_EXE" ]; then
  echo "no $BENCH_EXE: build the target codecs_bench first" >&2
  exit 1
fi

# shellcheck source=../../dev/testbed.sh
source "$REPO/dev/testbed.sh"
trap testbed_stop EXIT
testbed_start "$BUILD_DIR"
ours=$(wine "$BENCH_EXE" | tr -d '\r')
testbed_stop
trap - EXIT

# Bytes per second of one `openssl speed` run over 16384-byte pieces (machine-readable output).
openssl_rate() {
  openssl speed "$@" -bytes 16384 -seconds "$OPENSSL_SECONDS" -mr 2>/dev/null |
    awk -F: '/^\+F:/ { print $NF }' | tail -n 1
}

declare -A reference
reference[md5]=$(openssl_rate -evp md5)
reference[des-cbc]=$(openssl_rate -provider legacy -provider default -evp des-cbc)
reference[des-ede3-cbc]=$(openssl_rate -evp des-ede3-cbc)
reference[bf-ecb]=$(openssl_rate -provider legacy -provider default -evp bf-ecb)

declare -A aim=([md5]=0.8 [des-cbc]=0.5 [des-ede3-cbc]=0.5 [bf-ecb]=0.5)

printf '%-14s %12s %12s %7s %6s\n' algorithm "ours MB/s" "openssl MB/s" ratio aim
status=0
for name in md5 des-cbc des-ede3-cbc bf-ecb; do
  mine=$(awk -v n="$name" '$1 == n { print $2 }' <<<"$ours")
  theirs=${reference[$name]}
  if [ -z "$mine" ] || [ -z "$theirs" ]; then
    printf '%-14s %12s %12s %7s %6s\n' "$name" "${mine:-?}" "?" "?" "${aim[$name]}"
    status=1
    continue
  fi
  awk -v n="$name" -v m="$mine" -v t="$theirs" -v a="${aim[$name]}" 'BEGIN {
    r = m / (t / 1e6)
    printf "%-14s %12.1f %12.1f %7.2f %6.2f%s\n", n, m, t / 1e6, r, a, (r < a ? "  below aim" : "")
  }'
done
exit $status
