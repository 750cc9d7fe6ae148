#!/usr/bin/env bash
# Builds both presets and runs every test: 32-bit Linux natively (sanitizers
# on), 32-bit Windows under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-tessaline}"
export WINEARCH=win32
jobs=$(nproc)

for preset in linux win32; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

if [ ! -d "$WINEPREFIX" ]; then
  echo "== preparing the Wine prefix"
  wineboot --init >/dev/null 2>&1 || true
fi

# One Wine server for the whole run saves a start-up per test program.
wineserver -p 2>/dev/null || true

status=0
for preset in linux win32; do
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done

echo "== fuzzing (bounded)"
FUZZ_SECONDS="${FUZZ_SECONDS:-30}" bash tools/run-fuzzers.sh || status=1

wineserver -k 2>/dev/null || true
[ $status -eq 0 ] && echo "all tests passed" || echo "SOME TESTS FAILED"
exit $status
