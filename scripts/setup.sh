#!/usr/bin/env bash
# Installs every build and test dependency on a Debian 12 machine. Quiet and quick when all
# of it is already there; `apt-get update` runs only when something is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev libsdl2-dev libasound2-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev libass-dev
  libx11-dev libxcb1-dev libxcb-ewmh-dev libxcb-randr0-dev libxcb-screensaver0-dev
  libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev
  fonts-dejavu-core fonts-droid-fallback
  xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick ffmpeg
  dbus playerctl desktop-file-utils appstream groff-base dpkg-dev file python3 lintian xclip
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
