#!/usr/bin/env bash
# The main job on a bundled example: builds the 32-bit Linux tools and
# compiles the example filter, printing its messages and its machine code.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target tessel

example=examples/ripple.tss
echo "== tessel compile $example --dump"
build/linux/bin/tessel compile "$example" --dump
