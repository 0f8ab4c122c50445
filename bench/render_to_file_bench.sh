#!/usr/bin/env bash
# lumora-render -o on a 10-minute stereo 44.1 kHz input in each sample layout the source hands
# over (u8, s16, s32, 32- and 64-bit float from WAV; planar float from MP3, as decoders give
# it), written to WAV, and the s16 input to every output type: wall seconds, times real time
# (goal: well over 10x) and CPU seconds. Beside it the playback path on the same s16 input for
# 20 s, which is paced by the device: its times real time is 1 by design, and the CPU it takes
# per media second tells how fast it could be unpaced. With RUNS above 1 every figure is the
# median of that many runs.
# Usage: bench/render_to_file_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: render_to_file_bench.sh BUILD_DIR [RUNS]}
runs=${2:-1}
render="$build/tools/lumora-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds=600

# Quiet speech-like material: a tone and noise at about -30 dBFS.
make_input() {
  ffmpeg -v error -f lavfi -i "sine=frequency=220:duration=$seconds:sample_rate=44100" \
    -f lavfi -i "anoisesrc=duration=$seconds:sample_rate=44100:amplitude=0.5" \
    -filter_complex "[0][1]amerge=inputs=2,volume=0.03" -ac 2 "$@"
}
make_input -c:a pcm_u8 "$work/u8.wav"
make_input -c:a pcm_s16le "$work/s16.wav"
make_input -c:a pcm_s32le "$work/s32.wav"
make_input -c:a pcm_f32le "$work/f32.wav"
make_input -c:a pcm_f64le "$work/f64.wav"
make_input -c:a libmp3lame -q:a 2 "$work/fltp.mp3"
ffmpeg -v error -i "$work/s16.wav" -t 20 -c copy "$work/s16-20s.wav"

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints "wall cpu" as medians of the runs.
measure() {
  : >"$work/wall"
  : >"$work/cpu"
  for ((run = 1; run <= runs; run++)); do
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>&1
    read -r wall user system <"$work/time"
    echo "$wall" >>"$work/wall"
    echo "$user + $system" | bc -l >>"$work/cpu"
  done
  echo "$(median <"$work/wall") $(median <"$work/cpu")"
}

report() {
  printf '%-22s %7.2f s wall  %7.1fx real time  %7.2f CPU s\n' "$1" "$2" "$(echo "$seconds / $2" | bc -l)" "$3"
}

echo "lumora-render -o, $seconds s of stereo 44.1 kHz, median of $runs run(s):"
for input in u8.wav s16.wav s32.wav f32.wav f64.wav fltp.mp3; do
  read -r wall cpu < <(measure "$render" -f -o "$work/out.wav" "$work/$input")
  report "${input%.*} -> wav" "$wall" "$cpu"
done
for output in flac ogg opus mp3 m4a; do
  read -r wall cpu < <(measure "$render" -f -o "$work/out.$output" "$work/s16.wav")
  report "s16 -> $output" "$wall" "$cpu"
done

read -r wall cpu < <(SDL_AUDIODRIVER=dummy measure "$render" "$work/s16-20s.wav")
printf 'playback path (s16, 20 s, silent device): %.2f s wall, 1.0x real time by design, %.4f CPU s per media s (%.0fx real time if unpaced)\n' \
  "$wall" "$(echo "$cpu / 20" | bc -l)" "$(echo "20 / $cpu" | bc -l)"
