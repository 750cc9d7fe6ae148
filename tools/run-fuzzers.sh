#!/usr/bin/env bash
# Builds the fuzz targets (native clang, libFuzzer) and runs each for a bounded
# time; any crash, leak or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

shopt -s nullglob
status=0
for fuzzer in build/fuzz/fuzzers/*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "== fuzzing $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 "$corpus" "${seeds[@]}" \
        > "build/fuzz/$name.log" 2>&1; then
    tail -40 "build/fuzz/$name.log"
    echo "$name: FAILED"
    status=1
  else
    grep -E '^Done|#[0-9]+.*DONE' "build/fuzz/$name.log" | tail -1 || true
    echo "$name: passed"
  fi
done
# The differential test of the code generators (the 32-bit tessel's stored
# and optimised code, the 64-bit tessel's), longer than in the test command
# and from seeds of its own, when both Linux builds are there.
if [ -x build/linux/bin/tessel ] && [ -x build/linux64/bin/tessel ]; then
  echo "== differential test of the code generators for ${seconds}s"
  start=$(( (RANDOM << 15 | RANDOM) + 1000 ))
  if python3 tools/differential/differential_test.py build/linux/bin/tessel build/linux64/bin/tessel \
       cli/tests/run/input.png build/fuzz/differential --seeds "$start-0" --seconds "$seconds" \
       > build/fuzz/differential.log 2>&1; then
    tail -1 build/fuzz/differential.log
    echo "differential_generators: passed"
  else
    tail -40 build/fuzz/differential.log
    echo "differential_generators: FAILED"
    status=1
  fi
fi
exit $status
