#!/usr/bin/env bash
# Sets up the machine, builds Lumora (Release) and plays FILE, or a bundled demo: a short,
# quiet synthesised clip, so that the loudness lift is plain to hear.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

scripts/setup.sh
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/play -j"$(nproc)" --target lumora >/dev/null

file=${1:-}
if [ -z "$file" ]; then
  file="$top/build/play/lumora-demo.ogg"
  if [ ! -f "$file" ]; then
    # Two quiet voices a fifth apart with a slow swell, about -34 dBFS: the amplifier lifts
    # it to full loudness within a second.
    ffmpeg -loglevel error -y -f lavfi -i \
      "aevalsrc=0.02*sin(2*PI*220*t)*(0.6+0.4*sin(2*PI*0.25*t))|0.02*sin(2*PI*330*t)*(0.6+0.4*cos(2*PI*0.25*t)):s=44100:d=12" \
      -metadata title="Lumora demo — quiet on purpose" -c:a libvorbis "$file"
  fi
fi

cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
if [ -z "${DISPLAY:-}" ]; then
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
  read -r display_number <&3
  xvfb_pid=$!
  export DISPLAY=":$display_number"
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  trap cleanup EXIT
  echo "No display found: playing on the virtual display $DISPLAY (nothing will be visible)."
fi
build/play/app/lumora "$file"
