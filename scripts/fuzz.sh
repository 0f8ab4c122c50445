#!/usr/bin/env bash
# Builds the libFuzzer target (clang with AddressSanitizer and UndefinedBehaviorSanitizer)
# that feeds arbitrary bytes as a media file through the source, the amplifier and the
# conversions, writes its seed corpus from the tests' recipes, and fuzzes.
#
#   scripts/fuzz.sh            fuzzes until stopped (Ctrl+C)
#   scripts/fuzz.sh SECONDS    fuzzes that long
#   scripts/fuzz.sh --ci       replays the seeds and every saved crash once, then makes one
#                              bounded run with a fixed seed, so that the result does not
#                              depend on luck (what scripts/test.sh runs)
#
# New inputs collect in build/fuzz/corpus; a crash is saved as build/fuzz/findings/crash-*.
# Copy it to tests/fuzz/crashes/ and add a case for it to the broken-file corpus
# (tests/support/broken_media.cpp), so the tests keep it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

mode=${1:-}
if [ -n "$mode" ] && [ "$mode" != "--ci" ] && ! [[ "$mode" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS | --ci]" >&2
  exit 2
fi

scripts/setup.sh
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$top/scripts/asan.supp"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/corpus" "$build/findings"
"$build/tests/fuzz/make_fuzz_seeds" "$seeds"

fuzzer="$build/tests/fuzz/source_fuzzer"
# Small files reach every header and packet path; 20 s on one input is a hang.
options=(-max_len=65536 -timeout=20 -artifact_prefix="$build/findings/" -print_final_stats=1)

if [ "$mode" = "--ci" ]; then
  echo "== fuzz: replaying the seeds and the saved crashes"
  "$fuzzer" "${options[@]}" -runs=0 "$seeds" tests/fuzz/crashes
  echo "== fuzz: one bounded run with a fixed seed"
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  "$fuzzer" "${options[@]}" -seed=1 -runs=10000 "$scratch" "$seeds" tests/fuzz/crashes
elif [ -n "$mode" ]; then
  "$fuzzer" "${options[@]}" -max_total_time="$mode" "$build/corpus" "$seeds" tests/fuzz/crashes
else
  "$fuzzer" "${options[@]}" "$build/corpus" "$seeds" tests/fuzz/crashes
fi
