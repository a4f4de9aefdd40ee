#!/usr/bin/env bash
# Builds the content generator and writes the sample content (sample.seq.xml, sample.asq.xml,
# sample.aml.xml) into resources/intermediate/ through the object model. The same run always
# writes the same bytes; program_samplecontent_test checks that the committed files are those.
# Usage: bash scripts/make-content.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" > /dev/null
cmake --build "$build" -j4 --target make_content
# The application opens its window on SDL's offscreen driver: no display is needed.
SDL_VIDEODRIVER=offscreen "$build/tests/make_content" "$PWD/resources"
