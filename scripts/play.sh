#!/usr/bin/env bash
# Sets up the machine, builds Lumora (Release) and plays FILE, or a bundled demo: a short,
# quiet synthesised clip, so that the loudness lift is plain to hear. Without an X display it
# plays on a virtual one (the sound is still heard).
set -euo pipefail

file=${1:-}
if [ -n "$file" ]; then
  if [ ! -f "$file" ]; then
    echo "play.sh: no such file: $file" >&2
    exit 1
  fi
  # The script works from the top of the tree; keep the name the user gave meaningful.
  file=$(realpath "$file")
fi

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

scripts/setup.sh
echo "Building Lumora (Release) in build/play ..."
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/play -j"$(nproc)" --target lumora >/dev/null

if [ -z "$file" ]; then
  file="$top/build/play/lumora-demo.ogg"
  if [ ! -f "$file" ]; then
    # Two quiet voices a fifth apart with a slow swell, about -34 dBFS (-38 LUFS): the
    # amplifier plays them 12 dB louder from the start (-26 LUFS over the first 4 s) and
    # lifts them by about a decibel a second (-19 LUFS over the last 4 s); its loud level,
    # about -5 LUFS, would take some 40 s. Written aside first, so that a failed run leaves
    # no broken demo behind.
    ffmpeg -loglevel error -y -f lavfi -i \
      "aevalsrc=0.02*sin(2*PI*220*t)*(0.6+0.4*sin(2*PI*0.25*t))|0.02*sin(2*PI*330*t)*(0.6+0.4*cos(2*PI*0.25*t)):s=44100:d=12" \
      -metadata title="Lumora demo — quiet on purpose" -c:a libvorbis -f ogg "$file.part"
    mv "$file.part" "$file"
  fi
fi

cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}

# The player sizes its window from the window manager's frame: start it once the manager
# has published its work area.
await_window_manager() {
  for _ in $(seq 100); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && return 0
    sleep 0.05
  done
  echo "play.sh: the window manager did not start on $DISPLAY; playing without it." >&2
}

if [ -z "${DISPLAY:-}" ]; then
  trap cleanup EXIT
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
  xvfb_pid=$!
  if ! read -r -t 10 display_number <&3; then
    echo "play.sh: no display, and the virtual display (Xvfb) did not start." >&2
    exit 1
  fi
  export DISPLAY=":$display_number"
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  await_window_manager
  echo "No display found: playing on the virtual display $DISPLAY (the window is not visible; the sound plays)."
fi
build/play/app/lumora "$file"
