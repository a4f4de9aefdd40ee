#!/usr/bin/env bash
# Installs what is missing, builds the program at build/quorvel and starts it on the
# repository's resources/ (build/resources links there), so what it saves stays. JOBS sets the
# number of build jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
bash scripts/install-deps.sh
cmake -S . -B build > /dev/null
cmake --build build -j "$jobs" --target quorvel
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != "offscreen" ]; then
  echo "No display: run headless with SDL_VIDEODRIVER=offscreen bash scripts/run.sh, or under Xvfb with xvfb-run -a bash scripts/run.sh." >&2
  exit 1
fi
exec ./build/quorvel
