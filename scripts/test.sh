#!/usr/bin/env bash
# Sets up a fresh machine, then builds and runs every test: the normal build, the check that
# every include follows the one-way dependency rule, the AddressSanitizer +
# UndefinedBehaviorSanitizer build, the ThreadSanitizer build of the streaming tests, and a
# bounded run of the fuzz target. Exits non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

scripts/setup.sh

jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$top/scripts/asan.supp"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/scripts/tsan.supp"

run_suite() {
  local name=$1 label=$2
  shift 2
  echo "== $name build"
  cmake -S . -B "build/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "build/$name" -j"$jobs"
  echo "== $name tests"
  # Every case runs in its own process, many on their own X desktop. A failure fails the run.
  (cd "build/$name" && ctest --output-on-failure -j"$jobs" ${label:+-L "$label"})
}

run_suite release ""
echo "== include check"
python3 scripts/check_includes.py build/release
run_suite asan "" -DLUMORA_SANITIZE=ON
run_suite tsan streaming -DLUMORA_TSAN=ON
echo "== fuzz target"
scripts/fuzz.sh --ci
echo "All tests passed."
