#!/usr/bin/env bash
# lumora-render -o on a 10-minute stereo 44.1 kHz input in each sample layout the source hands
# over (u8, s16, s32, 32- and 64-bit float from WAV; planar float from MP3, as decoders give
# it), written to WAV, and the s16 input to every output type, each beside
# `ffmpeg -af dynaudnorm` writing the same type from the same input: wall seconds, times real
# time (goal: well over 10x), CPU and peak RSS, and the ratios of lumora-render's figures to
# ffmpeg's, from one run of interleaved rounds (compare_processes.py). Beside them the playback
# path on the same s16 input for 20 s, which is paced by the device: its times real time is 1
# by design, and the CPU it takes per media second tells how fast it could be unpaced.
# Usage: bench/render_to_file_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: render_to_file_bench.sh BUILD_DIR [RUNS]}
runs=${2:-1}
here=$(cd "$(dirname "$0")" && pwd)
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

compare() { python3 "$here/compare_processes.py" --wall "$runs" "$seconds" 0 "$@"; }
for input in u8.wav s16.wav s32.wav f32.wav f64.wav fltp.mp3; do
  compare "${input%.*} -> wav" \
    lumora-render "$render -f -o $work/out.wav $work/$input" \
    "ffmpeg -af dynaudnorm" "ffmpeg -v error -y -i $work/$input -af dynaudnorm $work/peer.wav"
done
for output in flac ogg opus mp3 m4a; do
  compare "s16 -> $output" \
    lumora-render "$render -f -o $work/out.$output $work/s16.wav" \
    "ffmpeg -af dynaudnorm" "ffmpeg -v error -y -i $work/s16.wav -af dynaudnorm $work/peer.$output"
done

SDL_AUDIODRIVER=dummy python3 "$here/compare_processes.py" "$runs" 20 0 "playback path (s16, 20 s, silent device)" \
  lumora-render "$render $work/s16-20s.wav"
