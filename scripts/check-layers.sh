#!/usr/bin/env bash
# Checks the layer order of the includes: a file includes only headers of its own layer and the
# layers below it (platform < foundation < object < engine < ui < editors < sequencer <
# animation), and only platform/ (with its tests) includes SDL, OpenGL or operating-system
# headers. A test under tests/<layer>/ counts as that layer; a header of tests/support/ counts as
# the highest layer it includes, and so do its includers. The composition root (engine/main.cpp,
# engine/quorvel.cpp), tests/program/, fuzz/ and bench/ may include every layer. Prints each
# offending include and fails when there is one. Run from anywhere; the tree is the argument
# or the repository holding this script.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
dirs=()
for d in platform foundation object engine ui editors sequencer animation tests fuzz bench; do
  [ -d "$d" ] && dirs+=("$d")
done
find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort | awk '
BEGIN {
  split("platform foundation object engine ui editors sequencer animation", names, " ")
  for (i = 1; i in names; ++i) rank[names[i]] = i
  top = 100
  # SDL, OpenGL and the operating system: platform/ wraps them for everyone else.
  system_headers = "^(SDL|SDL2/|GL/|GLES|EGL/|KHR/|X11/|sys/|mach/|Carbon/|CoreFoundation/|" \
                   "IOKit/|AGL/|OpenGL/|unistd\\.h$|pthread\\.h$|sched\\.h$|dirent\\.h$|" \
                   "fcntl\\.h$|signal\\.h$|csignal$|dlfcn\\.h$|semaphore\\.h$|poll\\.h$|" \
                   "termios\\.h$|windows\\.h$)"
}
{
  file = $0
  files[++n] = file
  count[file] = 0
  while ((getline line < file) > 0) {
    ++lineno
    if (line !~ /^[ \t]*#[ \t]*include[ \t]*[<"]/) continue
    target = line
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", target)
    quoted = substr(target, 1, 1) == "\""
    target = substr(target, 2)
    sub(/[">].*$/, "", target)
    k = ++count[file]
    inc[file, k] = target
    isquoted[file, k] = quoted
    where[file, k] = lineno
  }
  close(file)
  lineno = 0
}
function layer_of_path(path,    parts) {
  split(path, parts, "/")
  if (path == "engine/main.cpp" || path == "engine/quorvel.cpp") return top
  if (parts[1] in rank) return rank[parts[1]]
  if (parts[1] == "tests") {
    if (parts[2] in rank) return rank[parts[2]]
    if (parts[2] == "support") return support_rank(path)
    if (parts[2] == "test_main.cpp") return rank["platform"]
    return top
  }
  return top
}
# What an include of this quoted name needs of its includer; 0 for headers outside the layers.
function needed(file, target,    parts, dir, local) {
  split(target, parts, "/")
  if (parts[1] in rank) return rank[parts[1]]
  if (parts[1] == "tests" && parts[2] in rank) return rank[parts[2]]
  if (parts[1] == "tests" && parts[2] == "support") return support_rank(target)
  if (parts[1] == "tests" && parts[2] == "program") return top
  # A name relative to the includer: its own folder.
  dir = file
  sub(/[^\/]*$/, "", dir)
  local = dir target
  if (local ~ /^tests\/support\//) return support_rank(local)
  return 0
}
function support_rank(path,    k, r, best) {
  if (path in srank) return srank[path]
  srank[path] = 1  # guards a cycle of includes
  best = 1
  for (k = 1; k <= count[path]; ++k) {
    if (!isquoted[path, k]) continue
    r = needed(path, inc[path, k])
    if (r > best) best = r
  }
  srank[path] = best
  return best
}
END {
  bad = 0
  for (i = 1; i <= n; ++i) {
    file = files[i]
    mine = layer_of_path(file)
    split(file, parts, "/")
    platform_file = parts[1] == "platform" || (parts[1] == "tests" && parts[2] == "platform")
    for (k = 1; k <= count[file]; ++k) {
      target = inc[file, k]
      if (!isquoted[file, k]) {
        if (!platform_file && target ~ system_headers) {
          printf "%s:%d: <%s> outside platform/\n", file, where[file, k], target
          bad = 1
        }
        continue
      }
      r = needed(file, target)
      if (r > mine) {
        printf "%s:%d: \"%s\" is above the layer of the file\n", file, where[file, k], target
        bad = 1
      }
    }
  }
  exit bad
}'
