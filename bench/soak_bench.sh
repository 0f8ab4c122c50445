#!/usr/bin/env bash
# Soak: one long file (an MP3 of SECONDS, default 600, of a tone with noise) played by
# lumora-render in real time on the silent device, its resident memory sampled every
# INTERVAL seconds (default 10). Prints each sample, then the memory after the first minute
# (when start-up allocations are done), at the end, and the growth between them per minute.
# Memory should stay flat apart from FFmpeg's seek index, which is capped.
# Usage: bench/soak_bench.sh BUILD_DIR [SECONDS] [INTERVAL]
set -euo pipefail
build=${1:?usage: soak_bench.sh BUILD_DIR [SECONDS] [INTERVAL]}
seconds=${2:-600}
interval=${3:-10}
render="$build/tools/lumora-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=$seconds:sample_rate=44100" \
  -f lavfi -i "anoisesrc=duration=$seconds:sample_rate=44100:amplitude=0.05" \
  -filter_complex "[0][1]amerge=inputs=2" -ac 2 -c:a libmp3lame -b:a 192k "$work/soak.mp3"

SDL_AUDIODRIVER=dummy "$render" "$work/soak.mp3" >"$work/out" 2>&1 &
pid=$!
start=$(date +%s)
: >"$work/samples"
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
  if [ -n "$rss" ]; then
    elapsed=$(($(date +%s) - start))
    printf '%5d s: %7d kB\n' "$elapsed" "$rss" | tee -a "$work/samples"
  fi
  sleep "$interval"
done
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "lumora-render failed ($status):" >&2
  cat "$work/out" >&2
  exit 1
fi
awk -v seconds="$seconds" '
  { t[NR] = $1; r[NR] = $3 }
  END {
    first = 1
    while (first < NR && t[first] < 60) first++
    growth = r[NR] - r[first]
    minutes = (t[NR] - t[first]) / 60
    printf "after %d s: %d kB; at the end (%d s): %d kB; growth %d kB (%.1f kB per minute)\n",
           t[first], r[first], t[NR], r[NR], growth, (minutes > 0 ? growth / minutes : 0)
  }' "$work/samples"
