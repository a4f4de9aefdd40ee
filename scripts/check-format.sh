#!/usr/bin/env bash
# Checks that the tracked .cpp and .h files are in the code format of .clang-format, with
# clang-format 14 (the version of Debian 12: other versions format differently). Lists each file
# that differs with the number of its lines that would change.
#
# Without --strict (or QUORVEL_FORMAT_STRICT=1 in the environment) it only reports; with it,
# any difference fails the check, as scripts/test.sh runs it.
#   Format the tree:  git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i
set -euo pipefail
cd "$(dirname "$0")/.."
strict=${QUORVEL_FORMAT_STRICT:-0}
[ "${1:-}" = "--strict" ] && strict=1
formatter=clang-format-14
command -v "$formatter" > /dev/null || { echo "$formatter is missing (scripts/install-deps.sh)" >&2; exit 1; }
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build\* -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | LC_ALL=C sort)
fi
differing=0
changed=0
for file in "${files[@]}"; do
  lines=$("$formatter" --style=file "$file" | diff "$file" - | grep -c '^<' || true)
  if [ "$lines" -gt 0 ]; then
    echo "$file: $lines lines out of format"
    differing=$((differing + 1))
    changed=$((changed + lines))
  fi
done
if [ "$differing" -eq 0 ]; then
  echo "format: ${#files[@]} files in format"
  exit 0
fi
echo "format: $differing of ${#files[@]} files differ ($changed lines)"
[ "$strict" -eq 1 ] && exit 1
exit 0
