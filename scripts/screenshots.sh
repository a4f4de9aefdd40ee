#!/usr/bin/env bash
# Takes the README's screenshots from the real program: builds it, runs it under Xvfb on a copy
# of resources/ in a temporary folder (the repository's settings and content stay untouched),
# drives it with xdotool as a user would and writes the program's window as PNG files to docs/:
#   desktop.png           the desktop with its context menu (right button), two manager windows
#   sequence-editor.png   the sequence editor playing resources/intermediate/sample.seq.xml
#   animation-editor.png  the animation editor on resources/intermediate/sample.asq.xml
# Usage: bash scripts/screenshots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${1:-build}
bash scripts/install-deps.sh
cmake -S . -B "$build" > /dev/null
cmake --build "$build" -j4 --target quorvel
mkdir -p docs

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill -TERM "$program_pid" 2> /dev/null && wait "$program_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server writes its display number once it accepts clients.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5> "$work/display" 2> /dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -1 "$work/display")

cp "$build/quorvel" "$work/"
cp -r resources "$work/resources"
(cd "$work" && exec ./quorvel > /dev/null 2> run.log) &
program_pid=$!
window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name '^Quorvel$' 2> /dev/null | head -1) || true
  [ -n "$window" ] && grep -q 'Application : execute' "$work/run.log" && break
  sleep 0.05
done
[ -n "$window" ] || { cat "$work/run.log" >&2; echo "The program's window did not show." >&2; exit 1; }

# The program samples its buttons and keys once a frame: each press is held for a few frames.
hold=0.05
settle() { sleep "${1:-0.3}"; }
move() { xdotool mousemove --window "$window" "$1" "$2" sleep "$hold"; }
click() {  # x y [button]
  move "$1" "$2"
  xdotool mousedown "${3:-1}" sleep "$hold" mouseup "${3:-1}" sleep "$hold"
}
double_click() {
  move "$1" "$2"
  xdotool mousedown 1 sleep "$hold" mouseup 1 sleep "$hold" mousedown 1 sleep "$hold" mouseup 1
}
drag() {  # from x0 y0 to x1 y1 with the left button
  move "$1" "$2"
  xdotool mousedown 1 sleep "$hold"
  for step in 1 2 3 4; do
    move $(($1 + ($3 - $1) * step / 4)) $(($2 + ($4 - $2) * step / 4))
  done
  xdotool mouseup 1 sleep "$hold"
}
press() {  # ctrl+alt+s: the modifiers go down first and up last
  local IFS=+ down=() up=()
  for key in $1; do
    down+=(keydown "$key" sleep "$hold")
    up=(keyup "$key" sleep "$hold" "${up[@]}")
  done
  xdotool "${down[@]}" "${up[@]}"
}
typetext() {  # letters, digits and "."; capitals with Shift
  local text=$1 c
  for ((i = 0; i < ${#text}; ++i)); do
    c=${text:i:1}
    case $c in
      [A-Z]) press "shift+${c,,}" ;;
      .) press period ;;
      *) press "$c" ;;
    esac
  done
}
# The desktop's "Tool" entry, the class typed into the "Tool select" picker, Ok; then File, Open
# and the first file of the "Load" dialog (both dialogs are centred), Ok; then the window drawn
# out by its size box to fill the screen.
open_tool() {  # class
  click 600 400 3
  settle 0.2
  click 630 480
  settle
  click 480 466
  typetext "$1"
  click 631 466
  settle
  click 20 8
  click 30 26
  settle
  click 410 353
  click 631 466
  settle
  drag 521 521 1018 764
  settle
}
shot() {
  import -window "$window" "$repo/docs/$1"
  echo "docs/$1"
}

# The desktop: the system information and resource manager windows (Alt+Ctrl+S, Alt+Ctrl+R),
# moved apart by their title bars, and the context menu of the right button.
press ctrl+alt+s
settle
press ctrl+alt+r
settle
drag 100 26 420 330
settle
move 640 420
xdotool mousedown 3 sleep "$hold" mouseup 3
settle
shot desktop.png
# The context menu closed, the two windows closed by Alt+F4.
click 900 700
press alt+F4
press alt+F4
settle

# The sequence editor on the sample sequence, its track unfolded, playing (F5) for half a second.
open_tool SequencerTool
click 22 143
press F5
settle 0.5
shot sequence-editor.png
# Stopped, then closed by File, Exit.
press F5
click 20 8
click 30 82
settle

# The animation editor on the sample animation: the canvas focused by a click, centred (Home),
# its track unfolded, playing for a third of a second.
open_tool AnimTool
click 300 300
press Home
press F5
settle 0.35
shot animation-editor.png
