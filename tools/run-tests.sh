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

status=0
for preset in linux win32; do
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done
exit $status
