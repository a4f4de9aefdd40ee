#!/usr/bin/env bash
# Ends the X server under the running program at random moments and expects every run to end
# through the lost-display path: exit status 1, "Display connection lost." as the last line of
# its standard error, no leak report, no alert box, nothing saved and the settings untouched.
# It builds nothing. Each trial runs a copy of the program beside a copy of resources/ in a
# temporary folder (the program reads its resources from beside itself) on a fresh Xvfb; a few
# trials run at once, each on its own display.
# Usage: bash scripts/lost-display.sh [trials]     (50 by default)
#        QUORVEL_PROGRAM=path/to/quorvel bash scripts/lost-display.sh [trials]
set -uo pipefail
# A program path given relative to where the script was started.
program=$(realpath -m "${QUORVEL_PROGRAM:-$(dirname "$0")/../build/quorvel}")
cd "$(dirname "$0")/.." || exit 2
repo=$PWD
usage() {
  echo "usage: [QUORVEL_PROGRAM=path/to/quorvel] bash scripts/lost-display.sh [trials]" >&2
  exit 2
}
trials=${1:-50}
[[ $# -le 1 && $trials =~ ^[1-9][0-9]*$ ]] || usage
if [ ! -x "$program" ]; then
  echo "lost-display: no program at $program (build it first)" >&2
  usage
fi
for tool in Xvfb diff realpath; do
  command -v "$tool" > /dev/null || { echo "lost-display: $tool is not installed" >&2; exit 2; }
done
parallel=4

work=$(mktemp -d)
# Every process a trial starts is noted in a .pid file until it has been waited for: what is
# still noted when the script ends (an interrupt, a failure) is killed here.
cleanup() {
  trap - EXIT INT TERM
  local pid file
  # Quiet: the shell would note each process killed here.
  exec 2> /dev/null
  # The trials first, so that none starts anything more.
  for pid in $(jobs -p); do kill -KILL "$pid"; done
  for file in "$work"/*/*.pid; do
    [ -e "$file" ] && kill -KILL "$(cat "$file")"
  done
  wait
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# One copy of what each trial starts from: the program and the repository's resources.
mkdir -p "$work/template/bin"
cp "$program" "$work/template/quorvel"
cp -r "$repo/resources" "$work/template/resources"
# An alert box would wait for a person: the program would start zenity from the path, and this
# one only notes that it was asked.
cat > "$work/template/bin/zenity" << 'EOF'
#!/bin/sh
echo "$*" >> "$(dirname "$0")/../box.log"
EOF
chmod +x "$work/template/bin/zenity"
# A sanitizer build would count SDL's D-Bus connection, open until the process ends, as a leak.
echo "leak:libdbus-1.so" > "$work/template/lsan.supp"

# Polls every 50 ms until the command succeeds or the tenths of a second run out.
wait_until() {  # tenths, command...
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths * 2; ++i)); do
    "$@" && return 0
    sleep 0.05
  done
  "$@"
}
is_dead() { ! kill -0 "$1" 2> /dev/null; }
has_display() { [ -s "$dir/display" ]; }
is_executing() { grep -q '^Application : execute\.$' "$dir/run.log" 2> /dev/null; }
is_executing_or_dead() { is_executing || is_dead "$1"; }

fail() {  # reason
  echo "lost-display: trial $n failed: $1"
}

# One trial in its own folder, removed afterwards; the trial's number.result notes a pass.
trial() {
  if run_trial "$1"; then echo pass > "$work/$1.result"; fi
  rm -rf "${work:?}/$1"
}
run_trial() {
  n=$1
  dir=$work/$n
  cp -r "$work/template" "$dir"
  # The server writes its display number once it accepts clients.
  # Only the server's built-in fonts: an alert would then be shown by zenity, as in the tests.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -fp built-ins 3> "$dir/display" \
    < /dev/null > /dev/null 2>&1 &
  local xvfb=$!
  echo "$xvfb" > "$dir/xvfb.pid"
  if ! wait_until 100 has_display; then
    kill -KILL "$xvfb" 2> /dev/null
    wait "$xvfb" 2> /dev/null
    rm "$dir/xvfb.pid"
    fail "Xvfb did not start"
    return 1
  fi
  (cd "$dir" && SDL_VIDEODRIVER=x11 DISPLAY=":$(head -1 display)" PATH="$dir/bin:$PATH" \
    LSAN_OPTIONS="suppressions=$dir/lsan.supp" exec ./quorvel < /dev/null > /dev/null 2> run.log) &
  local quorvel=$!
  echo "$quorvel" > "$dir/quorvel.pid"
  local running=yes
  wait_until 300 is_executing_or_dead "$quorvel"
  is_executing || running=no
  local ms=$((RANDOM % 1501))
  [ $running = yes ] && sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
  # Every other server is stopped as Ctrl-C on it would (it closes its clients' connections
  # itself), the others end as in a crash.
  local signal=INT
  ((n % 2 == 0)) && signal=KILL
  kill -$signal "$xvfb" 2> /dev/null
  wait_until 50 is_dead "$xvfb" || kill -KILL "$xvfb" 2> /dev/null
  wait "$xvfb" 2> /dev/null
  rm "$dir/xvfb.pid"
  local ended=yes
  if ! wait_until 200 is_dead "$quorvel"; then
    ended=no
    kill -KILL "$quorvel" 2> /dev/null
  fi
  wait "$quorvel"
  local status=$?
  rm "$dir/quorvel.pid"

  local last
  last=$(tail -n 1 "$dir/run.log")
  local at="the server ended by SIG$signal $ms ms after the event loop started"
  if [ $running = no ]; then
    fail "the event loop never started (status $status, last line \"$last\")"
  elif [ $ended = no ]; then
    fail "$at, the program did not end within 20 s (last line \"$last\")"
  elif [ $status -ne 1 ] || [ "$last" != "Display connection lost." ] ||
    [ "$(tail -c 1 "$dir/run.log" | wc -l)" -ne 1 ]; then
    fail "$at, status $status, last line \"$last\""
  elif grep -q leak "$dir/run.log"; then
    fail "$at, a leak report"
  elif [ -e "$dir/box.log" ]; then
    fail "$at, an alert box: $(head -1 "$dir/box.log")"
  elif ! diff -r -q "$repo/resources/intermediate" "$dir/resources/intermediate" > /dev/null; then
    fail "$at, the intermediate files changed"
  else
    return 0
  fi
  return 1
}

for ((t = 1; t <= trials; ++t)); do
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n; done
  # The trial's failures go to standard output; its shell's notes on the processes it killed
  # ("Killed") are not wanted.
  trial "$t" 2> /dev/null &
done
wait

passed=0
failed=0
for ((t = 1; t <= trials; ++t)); do
  if [ -e "$work/$t.result" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "lost-display: $passed passed, $failed failed"
[ $failed -eq 0 ]
