#!/usr/bin/env bash
# Whole-process comparison on a 60 s stereo 44.1 kHz file, played in real time on a silent
# device: CPU seconds per second of media and peak RSS of lumora-render, beside
# `mpv --no-video --ao=null --af=dynaudnorm` on the same file when mpv is installed, and the
# time from start to the first sample at the device. Then the same CPU figure for a 20 s
# 1080p30 H.264 file with stereo AAC, beside `mpv --vo=null --ao=null --af=dynaudnorm` (the
# pictures are decoded and timed by both, shown by neither). With RUNS above 1 every figure
# is measured that often and given per run, then as min / median.
# Usage: bench/render_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: render_bench.sh BUILD_DIR [RUNS]}
runs=${2:-1}
render="$build/tools/lumora-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds=60

ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=$seconds:sample_rate=44100" \
  -f lavfi -i "anoisesrc=duration=$seconds:sample_rate=44100:amplitude=0.05" \
  -filter_complex "[0][1]amerge=inputs=2" -ac 2 -c:a pcm_s16le "$work/bench.wav"

# CPU seconds (user + system) and peak RSS in kB of the command, from the kernel's own
# accounting to the microsecond (time(1) prints only hundredths of a second).
measure() {
  python3 -c '
import os, subprocess, sys
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, _, usage = os.wait4(child.pid, 0)
print(f"{usage.ru_utime + usage.ru_stime:.6f} {usage.ru_maxrss}")' "$@"
}

# "min median" of the numbers on standard input.
summary() {
  sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print v[1], m }'
}

have_mpv=0
command -v mpv >/dev/null && have_mpv=1
for ((run = 1; run <= runs; run++)); do
  read -r ourCpu ourRss < <(SDL_AUDIODRIVER=dummy measure "$render" "$work/bench.wav")
  ourRate=$(echo "$ourCpu / $seconds" | bc -l)
  printf 'run %d: lumora-render: %.4f CPU s per media s, peak RSS %d kB\n' "$run" "$ourRate" "$ourRss"
  echo "$ourRate" >>"$work/our.cpu"
  echo "$ourRss" >>"$work/our.rss"
  if ((have_mpv)); then
    read -r mpvCpu mpvRss < <(measure mpv --no-config --no-video --ao=null --af=dynaudnorm "$work/bench.wav")
    printf 'run %d: mpv:           %.4f CPU s per media s, peak RSS %d kB\n' "$run" "$(echo "$mpvCpu / $seconds" | bc -l)" "$mpvRss"
    printf 'run %d: ratios (lumora / mpv): CPU %.3f (goal <= 0.5), RSS %.3f (goal < 1)\n' "$run" \
      "$(echo "$ourCpu / $mpvCpu" | bc -l)" "$(echo "$ourRss / $mpvRss" | bc -l)"
    echo "$mpvCpu / $seconds" | bc -l >>"$work/mpv.cpu"
    echo "$ourCpu / $mpvCpu" | bc -l >>"$work/cpu.ratio"
    echo "$ourRss / $mpvRss" | bc -l >>"$work/rss.ratio"
  fi
done
if ((have_mpv == 0)); then echo "mpv is not installed: comparison skipped"; fi

videoSeconds=20
ffmpeg -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$videoSeconds" \
  -f lavfi -i "sine=frequency=440:duration=$videoSeconds:sample_rate=48000" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 "$work/video.mp4"
for ((run = 1; run <= runs; run++)); do
  read -r ourCpu ourRss < <(SDL_AUDIODRIVER=dummy measure "$render" "$work/video.mp4")
  printf 'run %d: 1080p video: lumora-render %.3f CPU s per media s, peak RSS %d kB\n' "$run" \
    "$(echo "$ourCpu / $videoSeconds" | bc -l)" "$ourRss"
  echo "$ourCpu / $videoSeconds" | bc -l >>"$work/video.cpu"
  if ((have_mpv)); then
    read -r mpvCpu mpvRss < <(measure mpv --no-config --vo=null --ao=null --af=dynaudnorm "$work/video.mp4")
    printf 'run %d: 1080p video: mpv           %.3f CPU s per media s, peak RSS %d kB; CPU ratio %.3f\n' "$run" \
      "$(echo "$mpvCpu / $videoSeconds" | bc -l)" "$mpvRss" "$(echo "$ourCpu / $mpvCpu" | bc -l)"
    echo "$mpvCpu / $videoSeconds" | bc -l >>"$work/video.mpv.cpu"
    echo "$ourCpu / $mpvCpu" | bc -l >>"$work/video.ratio"
  fi
done

# First audio: the disk driver writes into a pipe; the first byte that is not silence is the
# first sample played. The driver writes through a stdio buffer of one 4096-byte block, and a
# period of this file is two such blocks (2048 frames of 4 bytes), which stdio hands to the
# pipe whole as the device plays the period. The time of the first sample is taken from the
# device's own pacing all the same, one byte per 1/176400 s after the first bytes came, which
# holds whatever the period and the block; the time it reached the pipe is given beside it.
mkfifo "$work/device"
python3 - "$render" "$work/bench.wav" "$work/device" "$((runs * 5))" >"$work/first" <<'PY'
import os, subprocess, sys, time
render, media, device, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=device)
bytes_per_second = 44100 * 2 * 2
for _ in range(count):
    start = time.monotonic()
    process = subprocess.Popen([render, media], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    opened = None
    silent = 0
    with open(device, "rb", buffering=0) as pipe:
        while True:
            chunk = pipe.read(65536)
            if not chunk:
                print("none")
                break
            if opened is None:
                opened = time.monotonic()
            nonzero = next((i for i, byte in enumerate(chunk) if byte), None)
            if nonzero is not None:
                played = (opened - start + (silent + nonzero) / bytes_per_second) * 1000
                print(f"{played:.1f} {(time.monotonic() - start) * 1000:.1f}")
                break
            silent += len(chunk)
    process.kill()
    process.wait()
PY
if grep -q none "$work/first"; then
  echo "first audio: none"
else
  printf 'first audio after %s ms (goal < 100 ms); reached the pipe after %s ms\n' \
    "$(cut -d' ' -f1 "$work/first" | paste -sd' ')" "$(cut -d' ' -f2 "$work/first" | paste -sd' ')"
fi

if ((runs > 1)); then
  echo "min / median of $runs runs:"
  printf '  lumora-render CPU s per media s: %.4f / %.4f\n' $(summary <"$work/our.cpu")
  printf '  lumora-render peak RSS kB:       %.0f / %.0f\n' $(summary <"$work/our.rss")
  if ((have_mpv)); then
    printf '  mpv CPU s per media s:           %.4f / %.4f\n' $(summary <"$work/mpv.cpu")
    printf '  CPU ratio (goal <= 0.5):         %.3f / %.3f\n' $(summary <"$work/cpu.ratio")
    printf '  RSS ratio (goal < 1):            %.3f / %.3f\n' $(summary <"$work/rss.ratio")
  fi
  printf '  1080p video, lumora-render CPU:  %.3f / %.3f\n' $(summary <"$work/video.cpu")
  if ((have_mpv)); then
    printf '  1080p video, mpv CPU:            %.3f / %.3f\n' $(summary <"$work/video.mpv.cpu")
    printf '  1080p video, CPU ratio:          %.3f / %.3f\n' $(summary <"$work/video.ratio")
  fi
  if ! grep -q none "$work/first"; then
    printf '  first audio ms (goal < 100):     %.1f / %.1f of %d starts\n' $(cut -d' ' -f1 "$work/first" | summary) "$((runs * 5))"
  fi
fi
