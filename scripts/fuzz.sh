#!/bin/sh
# Builds the libFuzzer targets with clang into build-fuzz/ and runs them.
#   fuzz.sh regress            every target once over its corpus (used by the tests)
#   fuzz.sh run TARGET [SECS]  fuzz one target, new finds go to its corpus folder
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/build-fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$out" -G Ninja -DTOLVEX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" >/dev/null
mode=${1:-regress}
corpus="$here/tests/fuzz/corpus"
if [ "$mode" = regress ]; then
  for bin in "$out"/tests/fuzz/fuzz_*; do
    [ -f "$bin" ] && [ -x "$bin" ] || continue  # programs only, not their build folders
    name=$(basename "$bin")
    echo "fuzz regression: $name"
    "$bin" -runs=0 "$corpus/${name#fuzz_}" >/dev/null 2>&1 || { echo "FAILED: $name"; "$bin" -runs=0 "$corpus/${name#fuzz_}"; exit 1; }
  done
else
  name=$2
  secs=${3:-60}
  mkdir -p "$corpus/$name"
  "$out/tests/fuzz/fuzz_$name" -max_total_time="$secs" "$corpus/$name"
fi
