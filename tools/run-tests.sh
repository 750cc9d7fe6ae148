#!/usr/bin/env bash
# Builds the presets and runs every test: 32-bit and 64-bit Linux natively
# (sanitizers on), 32-bit and 64-bit Windows under Wine (each in a prefix of
# its own), every one with warnings as errors; then the worker threads and
# the bands they share once more under the thread sanitizer (the tsan
# preset); the release preset (the command line that the README installs,
# no tests of its own) is built too, so that it keeps building. linux comes
# before linux64:
# the differential test of linux64 runs the 32-bit tessel too; win64 comes
# before win32: the win32 distribution carries the 64-bit plug-in, taken when
# win32 is configured.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-tessaline}"
export WINEARCH=win32
# The win64 preset runs its programs through cmake/wine64.sh in this prefix.
export TESSEL_WINEPREFIX64="${TESSEL_WINEPREFIX64:-$HOME/.wine-tessaline64}"
jobs=$(nproc)

for preset in linux linux64 win64 win32 tsan release; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# The test host's windows need an X display: without one, an Xvfb of our
# own on a free display number serves the test run and stops after it. It
# comes before Wine's start: the Wine desktop takes the display it starts with.
xvfb_pid=
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true' EXIT
if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    echo "run-tests: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$(head -1 "$display_file")"
  rm -f "$display_file"
  echo "== Xvfb on $DISPLAY"
fi

# One persistent Wine server (and its services, started here with no open
# pipes of ours) serves every test program: that saves a start-up per program,
# and no background Wine process holds a test's output open.
# Each prefix gets the same preparation.
prepare_wine() {
  WINEPREFIX=$1 WINEARCH=$2 wineserver -p </dev/null >/dev/null 2>&1 || true
  WINEPREFIX=$1 WINEARCH=$2 wineboot --init </dev/null >/dev/null 2>&1 || true
  # Wine draws the window frames itself (there is no window manager under
  # Xvfb), so screenshots show real captions; a crashing test program ends
  # instead of waiting in a crash dialog.
  WINEPREFIX=$1 WINEARCH=$2 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
  WINEPREFIX=$1 WINEARCH=$2 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 || true
  # The caption buttons' glyphs come from Marlett, which Wine finds only in the prefix.
  local fonts="$1/drive_c/windows/Fonts"
  if [ -d "$fonts" ] && [ ! -e "$fonts/marlett.ttf" ] && [ -e /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  fi
}
echo "== preparing Wine"
prepare_wine "$WINEPREFIX" win32
prepare_wine "$TESSEL_WINEPREFIX64" win64

status=0
passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"; [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true' EXIT
# Runs a ctest command and adds its counts to the totals (a run that prints
# none counts as one failure).
count_ctest() {
  "$@" 2>&1 | tee "$log" || status=1
  if line=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -1); then
    f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + t - f))
    failed=$((failed + f))
  else
    failed=$((failed + 1))
  fi
}
for preset in linux linux64 win32 win64; do
  echo "== $preset: tests"
  count_ctest ctest --preset "$preset" -j "$jobs"
done
# The thread sanitizer's runtime wants the address space laid out as it
# expects: on kernels with more address randomisation than it knows
# (vm.mmap_rnd_bits above 28) it stops with "unexpected memory mapping", so
# its tests run with address randomisation off (setarch -R).
echo "== tsan: tests"
count_ctest setarch "$(uname -m)" -R ctest --preset tsan -j "$jobs"

echo "== fuzzing (bounded)"
FUZZ_SECONDS="${FUZZ_SECONDS:-30}" bash tools/run-fuzzers.sh 2>&1 | tee "$log" || status=1
passed=$((passed + $(grep -c ': passed$' "$log" || true)))
failed=$((failed + $(grep -c ': FAILED$' "$log" || true)))

wineserver -k 2>/dev/null || true
WINEPREFIX="$TESSEL_WINEPREFIX64" wineserver -k 2>/dev/null || true
[ $failed -eq 0 ] || status=1
echo "$passed passed, $failed failed"
exit $status
