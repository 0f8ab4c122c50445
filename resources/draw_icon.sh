#!/usr/bin/env bash
# Draws the "LMIcon" application icon at each size it ships in: a play triangle sending out
# sound waves, white on a rounded vermilion square. Each size is drawn on its own pixel grid
# rather than scaled down, and the two smallest keep a single, wider wave, so the icon stays
# crisp at 16 pixels. Needs ImageMagick; writes resources/icons/LMIcon/lmicon_<size>.png.
set -euo pipefail
out="$(cd "$(dirname "$0")" && pwd)/icons/LMIcon"
mkdir -p "$out"

# A ring segment around (128, 128) on the 256 grid, scaled by $scale: radius, width and
# half the opening angle in degrees. ImageMagick closes stroked arcs, so waves are filled.
wave() {
  awk -v s="$scale" -v r="$1" -v w="$2" -v a="$3" 'BEGIN {
    pi = atan2(0, -1); steps = 24; printf "polygon";
    for (i = 0; i <= steps; i++) { t = (-a + 2 * a * i / steps) * pi / 180;
      printf " %.2f,%.2f", (128 + (r + w / 2) * cos(t)) * s, (128 + (r + w / 2) * sin(t)) * s }
    for (i = steps; i >= 0; i--) { t = (-a + 2 * a * i / steps) * pi / 180;
      printf " %.2f,%.2f", (128 + (r - w / 2) * cos(t)) * s, (128 + (r - w / 2) * sin(t)) * s }
  }'
}

at() { awk -v s="$scale" -v v="$1" 'BEGIN { printf "%.2f", v * s }'; }

draw() {
  local size=$1 waves=$2
  scale=$(awk -v n="$size" 'BEGIN { printf "%.6f", n / 256 }')
  local commands=(
    -fill '#E0482A' -draw "roundrectangle $(at 8),$(at 8) $(at 247),$(at 247) $(at 52),$(at 52)"
    -fill white -draw "polygon $(at 44),$(at 68) $(at 44),$(at 188) $(at 142),$(at 128)"
  )
  if [ "$waves" -eq 1 ]; then
    commands+=(-draw "$(wave 64 34 46)")
  else
    commands+=(-draw "$(wave 52 22 46)" -draw "$(wave 92 22 42)")
  fi
  convert -size "${size}x${size}" xc:none "${commands[@]}" -strip "PNG32:$out/lmicon_${size}.png"
}

draw 16 1
draw 24 1
draw 32 2
draw 48 2
draw 64 2
draw 128 2
draw 256 2
