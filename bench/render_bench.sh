#!/usr/bin/env bash
# Whole-process comparisons of Lumora's two players with other players, each work measured in
# one run of interleaved rounds (compare_processes.py: every program once per round, in turn),
# as CPU milliseconds per second of media and peak RSS, with the ratios of Lumora's figure to
# each peer's. The programs that show a window run on a private X desktop (Xvfb, 1920x1080, and
# openbox), and the X server's CPU counts for them. The works:
#   - a 60 s stereo 44.1 kHz WAV without a window: lumora-render beside
#     `mpv --no-video --ao=null --af=dynaudnorm`;
#   - the same in the window: lumora beside `mpv --force-window --vo=x11 --af=dynaudnorm` and
#     `ffplay -showmode 0 -af dynaudnorm`;
#   - a 20 s 1080p30 H.264 clip with AAC in the window: lumora beside VLC (`--vout=xcb_x11`),
#     `mpv --vo=x11` and ffplay; and decoded only: lumora-render beside `mpv --vo=null`;
#   - a 10 s 4K (3840x2160) H.264 clip in the same two ways, beside mpv and VLC.
# Then the time from start to the first sample the device plays, by the device's own pacing,
# with the arrival at the disk driver's pipe beside it. Sound goes to silent devices (SDL's
# dummy driver, mpv's and VLC's null outputs). A peer that is not installed is skipped; VLC,
# which refuses to run as root, runs as nobody. It needs ffmpeg (with libx264), python3, Xvfb,
# openbox and xprop (x11-utils).
# Usage: bench/render_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: render_bench.sh BUILD_DIR [RUNS]}
runs=${2:-1}
here=$(cd "$(dirname "$0")" && pwd)
render="$build/tools/lumora-render"
player="$build/app/lumora"
work=$(mktemp -d)
# A peer run as another user reads the clips too.
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=60:sample_rate=44100" \
  -f lavfi -i "anoisesrc=duration=60:sample_rate=44100:amplitude=0.05" \
  -filter_complex "[0][1]amerge=inputs=2" -ac 2 -c:a pcm_s16le "$work/bench.wav"
film() {
  ffmpeg -v error -f lavfi -i "testsrc2=size=$1:rate=30:duration=$2" \
    -f lavfi -i "sine=frequency=440:duration=$2:sample_rate=48000" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 "$3"
}
film 1920x1080 20 "$work/video.mp4"
film 3840x2160 10 "$work/video4k.mp4"
chmod 644 "$work"/*

# The private desktop: Xvfb names its display on a descriptor, openbox publishes its work area
# once it manages the screen.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xserver=$!
pids+=("$xserver")
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 100); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && break; sleep 0.1; done
export SDL_AUDIODRIVER=dummy

vlc=cvlc
if [[ $(id -u) == 0 ]]; then vlc="setpriv --reuid=65534 --regid=65534 --clear-groups cvlc"; fi
compare() { python3 "$here/compare_processes.py" "$runs" "$@"; }
mpv="mpv --no-config --ao=null --af=dynaudnorm"
vlcShown="$vlc --vout=xcb_x11 --aout=dummy --play-and-exit --no-osd"
ffplay="ffplay -autoexit -af dynaudnorm"

compare 60 0 "60 s WAV, headless" \
  lumora-render "$render $work/bench.wav" \
  "mpv --no-video" "$mpv --no-video $work/bench.wav"
compare 60 "$xserver" "60 s WAV, the window" \
  lumora "$player $work/bench.wav" \
  "mpv --force-window --vo=x11" "$mpv --force-window --vo=x11 $work/bench.wav" \
  "ffplay -showmode 0" "$ffplay -showmode 0 $work/bench.wav"
compare 20 "$xserver" "1080p H.264, the window" \
  lumora "$player $work/video.mp4" \
  "vlc --vout=xcb_x11" "$vlcShown $work/video.mp4" \
  "mpv --vo=x11" "$mpv --vo=x11 $work/video.mp4" \
  ffplay "$ffplay $work/video.mp4"
compare 20 0 "1080p H.264, decoded only" \
  lumora-render "$render $work/video.mp4" \
  "mpv --vo=null" "$mpv --vo=null $work/video.mp4"
compare 10 "$xserver" "4K H.264, the window" \
  lumora "$player $work/video4k.mp4" \
  "mpv --vo=x11" "$mpv --vo=x11 $work/video4k.mp4" \
  "vlc --vout=xcb_x11" "$vlcShown $work/video4k.mp4"
compare 10 0 "4K H.264, decoded only" \
  lumora-render "$render $work/video4k.mp4" \
  "mpv --vo=null" "$mpv --vo=null $work/video4k.mp4"

# "min median" of the numbers on standard input.
summary() {
  sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print v[1], m }'
}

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
  printf 'first audio ms, min / median of %d starts: %.1f / %.1f\n' "$((runs * 5))" $(cut -d' ' -f1 "$work/first" | summary)
fi
