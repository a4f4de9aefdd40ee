#!/usr/bin/env bash
# Installs what is missing, checks the code format, builds and runs every test: the plain build
# (with the layer check) and the lost-display trials on its program, the whole suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, the threading tests under ThreadSanitizer, and
# each fuzz target over its corpus (clang; bash scripts/fuzz.sh runs them for a while). JOBS sets how many build jobs and tests run at once
# (default: the number of processors): JOBS=4 bash scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
bash scripts/install-deps.sh
# Every tracked source in the format of .clang-format, or the run fails.
bash scripts/check-format.sh --strict
export SDL_VIDEODRIVER=offscreen
build() {  # dir, sanitizer
  cmake -S . -B "$1" -DQUORVEL_SANITIZE="$2" > /dev/null
  cmake --build "$1" -j "$jobs"
}
passed=0
run_ctest() {  # build dir, ctest arguments...; adds the run's test count to the total
  local dir=$1
  shift
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure "$@" | tee "$dir/ctest.log"
  passed=$((passed + $(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$dir/ctest.log")))
}
build build ""
run_ctest build
# The X server ended under the running program at random moments, 50 times: each run ends
# through the lost-display path alone.
bash scripts/lost-display.sh 50
passed=$((passed + 1))
build build-asan address
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest build-asan
build build-tsan thread
TSAN_OPTIONS=halt_on_error=1 run_ctest build-tsan -L threads
# Every corpus file read once by its target: a fault on one fails the test.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQUORVEL_FUZZ=ON > /dev/null
cmake --build build-fuzz -j "$jobs"
for dir in fuzz/corpus/*/; do
  name=$(basename "$dir")
  log=build-fuzz/$name.corpus.log
  if build-fuzz/fuzz/fuzz_"$name" "$dir"* > "$log" 2>&1; then
    echo "fuzz_$name: $(grep -c '^Executed ' "$log") corpus files read"
    passed=$((passed + 1))
  else
    tail -40 "$log"
    echo "fuzz_$name failed on its corpus" >&2
    exit 1
  fi
done
echo "all: $passed passed, 0 failed"
