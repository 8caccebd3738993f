#!/bin/sh
# Builds the host tree (Release) in BUILD_DIR and runs the inflate
# benchmark: MB/s of the program's inflater through its real file path,
# zlib and libdeflate on the same streams, and the ratios.
# Usage: bench/run_inflate_bench.sh [BUILD_DIR] [CORPUS_MEGABYTES]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build/bench"}
megabytes=${2:-64}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target inflate_bench -j"${BENCH_JOBS:-$(nproc)}" >/dev/null
"$build/bench/inflate_bench" "$megabytes"
