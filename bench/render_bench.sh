#!/usr/bin/env bash
# Whole-process comparison on a 60 s stereo 44.1 kHz file, played in real time on a silent
# device: CPU seconds per second of media and peak RSS of lumora-render, beside
# `mpv --no-video --ao=null --af=dynaudnorm` on the same file when mpv is installed, and the
# time from start to the first sample at the device.
# Usage: bench/render_bench.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: render_bench.sh BUILD_DIR}
render="$build/tools/lumora-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds=60

ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=$seconds:sample_rate=44100" \
  -f lavfi -i "anoisesrc=duration=$seconds:sample_rate=44100:amplitude=0.05" \
  -filter_complex "[0][1]amerge=inputs=2" -ac 2 -c:a pcm_s16le "$work/bench.wav"

# CPU seconds (user + system), peak RSS in kB.
measure() {
  /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null 2>&1
  read -r user system rss <"$work/time"
  echo "$(echo "$user + $system" | bc -l) $rss"
}

read -r ourCpu ourRss < <(SDL_AUDIODRIVER=dummy measure "$render" "$work/bench.wav")
printf 'lumora-render: %.4f CPU s per media s, peak RSS %d kB\n' "$(echo "$ourCpu / $seconds" | bc -l)" "$ourRss"

if command -v mpv >/dev/null; then
  read -r mpvCpu mpvRss < <(measure mpv --no-config --no-video --ao=null --af=dynaudnorm "$work/bench.wav")
  printf 'mpv:           %.4f CPU s per media s, peak RSS %d kB\n' "$(echo "$mpvCpu / $seconds" | bc -l)" "$mpvRss"
  printf 'ratios (lumora / mpv): CPU %.3f (goal <= 0.5), RSS %.3f (goal < 1)\n' \
    "$(echo "$ourCpu / $mpvCpu" | bc -l)" "$(echo "$ourRss / $mpvRss" | bc -l)"
else
  echo "mpv is not installed: comparison skipped"
fi

# First audio: the disk driver writes into a pipe; the first byte that is not silence is the
# first sample played.
mkfifo "$work/device"
python3 - "$render" "$work/bench.wav" "$work/device" <<'PY'
import os, subprocess, sys, time
render, media, device = sys.argv[1:]
env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=device)
start = time.monotonic()
process = subprocess.Popen([render, media], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
with open(device, "rb") as pipe:
    while True:
        chunk = pipe.read(4096)
        if not chunk:
            print("first audio: none")
            break
        if any(chunk):
            print(f"first audio after {(time.monotonic() - start) * 1000:.1f} ms (goal < 100 ms)")
            break
process.kill()
process.wait()
PY
