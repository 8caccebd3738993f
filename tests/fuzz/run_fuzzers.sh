#!/bin/sh
# Builds the fuzz targets with clang (coverage instrumentation, address
# and undefined-behaviour sanitizers) in BUILD_DIR and runs each for a
# fixed number of inputs from its seed corpus, so that a run always ends.
# Usage: tests/fuzz/run_fuzzers.sh BUILD_DIR RUNS
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: run_fuzzers.sh BUILD_DIR RUNS}
runs=${2:?usage: run_fuzzers.sh BUILD_DIR RUNS}
instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARDEL_FUZZ=ON \
  -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" >/dev/null
cmake --build "$build" --target inflate_fuzzer -j"$(nproc)" >/dev/null
# Inputs found are kept in the build folder; the seed corpus stays as it is.
work="$build/fuzz-corpus/inflate"
mkdir -p "$work"
"$build/tests/inflate_fuzzer" -runs="$runs" -max_len=16384 -timeout=10 -artifact_prefix="$build/" \
  "$work" "$here/tests/fuzz/corpus/inflate"
