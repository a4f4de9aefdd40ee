#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, only when something is missing:
# the compilers and CMake, SDL2 with OpenGL and Mesa's EGL (the offscreen driver), GoogleTest,
# Google Benchmark with the peer libraries the benchmarks compare against (pugixml, stb), Xvfb
# for running the window under a virtual display, xdotool to drive it there and ImageMagick to
# take its screenshots (scripts/screenshots.sh), expat as the conforming XML parser of the tests,
# and clang-format 14 for the format check.
set -euo pipefail
packages=(cmake g++ make pkg-config libsdl2-dev libgl1-mesa-dev libegl1 libegl-mesa0
          libgl1-mesa-dri libgtest-dev libbenchmark-dev libpugixml-dev libstb-dev clang
          libclang-rt-14-dev xvfb xauth xdotool imagemagick clang-format-14 libexpat1-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo > /dev/null || { echo "Missing ${missing[*]}: run as root or install sudo." >&2; exit 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
