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

# One persistent Wine server (and its services, started here with no open
# pipes of ours) serves every test program: that saves a start-up per program,
# and no background Wine process holds a test's output open.
echo "== preparing Wine"
wineserver -p </dev/null >/dev/null 2>&1 || true
wineboot --init </dev/null >/dev/null 2>&1 || true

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
