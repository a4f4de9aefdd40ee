#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each one for the given number of seconds (default 60), one after the
# other. Each target starts from the repository's fuzz/corpus/<target>/ and grows a working
# corpus in build-fuzz/corpus/<target>/; its log is build-fuzz/<target>.log and what it finds
# (the input of a crash, hang or sanitizer report) goes to build-fuzz/findings/<target>/.
# Fails when any target found something. JOBS sets the number of build jobs (default: the
# number of processors). Usage: bash scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
seconds=${1:-60}
shift || true
bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQUORVEL_FUZZ=ON > /dev/null
cmake --build build-fuzz -j "$jobs"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for name in "${targets[@]}"; do
  work=build-fuzz/corpus/$name
  findings=build-fuzz/findings/$name
  mkdir -p "$work" "$findings"
  options=(-max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=4096
           -artifact_prefix="$findings/" -print_final_stats=1)
  if [ -f "fuzz/$name.dict" ]; then options+=(-dict="fuzz/$name.dict"); fi
  echo "fuzz_$name: $seconds s"
  if build-fuzz/fuzz/fuzz_"$name" "${options[@]}" "$work" "fuzz/corpus/$name" > "build-fuzz/$name.log" 2>&1; then
    grep -E "^stat::(number_of_executed_units|new_units_added)|^#[0-9]+ +DONE" "build-fuzz/$name.log" || true
  else
    failed+=("$name")
    grep -v -E "^#[0-9]+ +(NEW|REDUCE|pulse)" "build-fuzz/$name.log" | tail -40
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]} (see build-fuzz/findings/)" >&2
  exit 1
fi
