#!/bin/sh
# Builds the fuzz targets with clang (coverage instrumentation, address
# and undefined-behaviour sanitizers) in BUILD_DIR and runs each from its
# seed corpus, so that a run always ends: for a fixed number of inputs, or
# with --seconds for that long each.
# Usage: tests/fuzz/run_fuzzers.sh BUILD_DIR RUNS
#        tests/fuzz/run_fuzzers.sh BUILD_DIR --seconds SECONDS
set -eu
usage="usage: run_fuzzers.sh BUILD_DIR RUNS | BUILD_DIR --seconds SECONDS"
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?$usage}
if [ "${2:-}" = "--seconds" ]; then
  limit="-max_total_time=${3:?$usage}"
else
  limit="-runs=${2:?$usage}"
fi
instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARDEL_FUZZ=ON \
  -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" >/dev/null

# Each target with the longest input it is given.
targets="inflate:16384 envelope:8192 unpack:8192"
names=""
for entry in $targets; do names="$names ${entry%%:*}_fuzzer"; done
# shellcheck disable=SC2086
cmake --build "$build" --target $names -j"$(nproc)" >/dev/null

for entry in $targets; do
  target=${entry%%:*}
  # Inputs found are kept in the build folder; the seed corpus, with the
  # inputs of every finding fixed so far, stays as it is and is replayed.
  work="$build/fuzz-corpus/$target"
  mkdir -p "$work"
  echo "fuzzing $target ($limit)"
  "$build/tests/${target}_fuzzer" "$limit" -max_len="${entry#*:}" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/$target-" "$work" "$here/tests/fuzz/corpus/$target" 2>"$build/$target.log" ||
    { tail -n 40 "$build/$target.log" >&2; exit 1; }
  grep -E "^(Done|stat::number_of_executed_units)" "$build/$target.log" || true
done
