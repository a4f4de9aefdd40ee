#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the plain build, the whole suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the threading tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen
build() {  # dir, sanitizer
  cmake -S . -B "$1" -DQUORVEL_SANITIZE="$2" > /dev/null
  cmake --build "$1" -j "$jobs"
}
build build ""
ctest --test-dir build -j "$jobs" --output-on-failure
build build-asan address
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure
build build-tsan thread
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -j "$jobs" -L threads --output-on-failure
