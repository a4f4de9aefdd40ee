#!/usr/bin/env bash
# Builds the content generator and writes the sample content (sample.seq.xml, sample.asq.xml,
# sample.aml.xml) into resources/intermediate/ through the object model; nothing else in the
# work tree changes. The same run always writes the same bytes; program_samplecontent_test
# checks that the committed files are those.
# Usage: bash scripts/make-content.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" > /dev/null
cmake --build "$build" -j4 --target make_content
# The generator works in a resources folder of its own, so that what the resource system
# converts for itself there (native/gradient.tex) stays out of the work tree; only the sample
# files come back. The application opens its window on SDL's offscreen driver: no display is
# needed.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/intermediate" "$work/native"
cp resources/intermediate/gradient.tga "$work/intermediate/"
SDL_VIDEODRIVER=offscreen "$build/tests/make_content" "$work"
cp "$work/intermediate/sample.seq.xml" "$work/intermediate/sample.asq.xml" \
   "$work/intermediate/sample.aml.xml" resources/intermediate/
