# Sourced by the benchmark run scripts that build their program and run it under the test bed.
#   bench_run TARGET [ARGS...]   builds TARGET in $BUILD_DIR, starts the test bed (stopped when the
#                                script exits) and runs $BUILD_DIR/bin/TARGET.exe with ARGS; with
#                                BENCH_WORK_DIR set, inside that folder (made when missing)
# Needs REPO (the repository) and BUILD_DIR.
bench_run() {
  local target=$1
  shift
  BUILD_DIR=$(cd "$BUILD_DIR" && pwd)  # the test bed's Wine prefix needs an absolute path
  cmake --build "$BUILD_DIR" -j2 --target "$target"
  # shellcheck source=../../dev/testbed.sh
  source "$REPO/dev/testbed.sh"
  trap testbed_stop EXIT
  testbed_start "$BUILD_DIR"
  if [ -n "${BENCH_WORK_DIR:-}" ]; then
    mkdir -p "$BENCH_WORK_DIR"
    cd "$BENCH_WORK_DIR"
  fi
  wine "$BUILD_DIR/bin/$target.exe" "$@"
}
