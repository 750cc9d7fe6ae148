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
passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for preset in linux win32; do
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log" || status=1
  if line=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -1); then
    f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + t - f))
    failed=$((failed + f))
  else
    failed=$((failed + 1))
  fi
done

echo "== fuzzing (bounded)"
FUZZ_SECONDS="${FUZZ_SECONDS:-30}" bash tools/run-fuzzers.sh 2>&1 | tee "$log" || status=1
passed=$((passed + $(grep -c ': passed$' "$log" || true)))
failed=$((failed + $(grep -c ': FAILED$' "$log" || true)))

wineserver -k 2>/dev/null || true
[ $failed -eq 0 ] || status=1
echo "$passed passed, $failed failed"
exit $status
