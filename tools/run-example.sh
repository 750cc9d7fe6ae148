#!/usr/bin/env bash
# The main job on a bundled example: builds the release of the native 64-bit
# Linux command line (optimised, no sanitizers, no tests, no multilib),
# compiles the example filter (printing its messages and its machine code),
# then runs it on the bundled picture and writes the result as a PNG.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh release
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

example=examples/ripple.tss
echo "== tessel compile $example --dump"
build/release/bin/tessel compile "$example" --dump

picture=examples/tiles.png
output=build/examples/ripple.png
mkdir -p "$(dirname "$output")"
echo "== tessel run $example $picture $output"
build/release/bin/tessel run "$example" "$picture" "$output" --slider 1=24 --slider 2=160 --point 1=160,96 --seed 1
echo "wrote $output: $picture with $example applied (open it with any image viewer)"
