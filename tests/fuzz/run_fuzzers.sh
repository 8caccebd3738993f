#!/bin/sh
# Builds the fuzz targets with clang (coverage instrumentation, address
# and undefined-behaviour sanitizers) twice: as the host tool decodes, in
# BUILD_DIR, and as the stub does, in BUILD_DIR32: with 32-bit words (its
# bit buffer and its address arithmetic change with them) and without the
# inflater's fast steps, which the stub leaves out. Each target of both
# builds then runs from its seed corpus, all six at once, so that a run
# always ends: for a fixed number of inputs, or with --seconds for that
# long each.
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
# Each target with the longest input it is given.
targets="inflate:16384 envelope:8192 unpack:8192"
names=""
for entry in $targets; do names="$names ${entry%%:*}_fuzzer"; done

# configure_and_build FOLDER EXTRA_FLAGS [VARIABLE=VALUE...]: the
# variables are set for the configure step (where pkg-config looks).
configure_and_build() {
  dir=$1
  flags="$instrument $2"
  shift 2
  env "$@" CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFARDEL_FUZZ=ON -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  # shellcheck disable=SC2086
  cmake --build "$dir" --target $names -j"$(nproc)" >/dev/null
}

configure_and_build "$build" ""
# The i386 compression libraries (zlib is the inflater's oracle) and their
# pkg-config files, not the host's.
configure_and_build "${build}32" "-m32 -DFARDEL_FAST_DECODE=0" PKG_CONFIG_LIBDIR=/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig

# Inputs found are kept in each build folder; the seed corpus, with the
# inputs of every finding fixed so far, stays as it is and is replayed.
runs=""
for folder in "$build" "${build}32"; do
  for entry in $targets; do
    target=${entry%%:*}
    work="$folder/fuzz-corpus/$target"
    mkdir -p "$work"
    "$folder/tests/${target}_fuzzer" "$limit" -max_len="${entry#*:}" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$folder/$target-" "$work" "$here/tests/fuzz/corpus/$target" \
      >/dev/null 2>"$folder/$target.log" &
    runs="$runs $!:$folder/$target"
  done
done
echo "fuzzing inflate, envelope and unpack, 64 and 32 bits ($limit)"

failed=0
for run in $runs; do
  pid=${run%%:*}
  name=${run#*:}
  if wait "$pid"; then
    echo "$name: $(grep -E "^Done" "$name.log" || echo "ended")"
  else
    echo "$name: finding, see $name.log" >&2
    tail -n 40 "$name.log" >&2
    failed=1
  fi
done
exit $failed
