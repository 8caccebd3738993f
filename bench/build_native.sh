#!/usr/bin/env bash
# Building, side by side: fardel-sfx build at its default level, on every
# core, against zip -9 on the same folder, for every input. Each program
# first runs once untimed (fardel-sfx's output is tested, zip's file
# kept); then RUNS rounds, each running both one after the other, so that
# a change in the machine's load falls on both. Wall time and peak memory
# of every run go to SAMPLES (groups "build-NAME"); the sizes of the built
# file and of zip's archive plus the stub to SIZES ("build-NAME-ours
# BYTES", "build-NAME-zip9 BYTES"): what a self-extractor made from that
# ZIP file would weigh.
# Usage: build_native.sh DATA_DIR TOOL STUB RUNS SAMPLES SIZES NAME...
#   (inputs: the folders DATA_DIR/NAME)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/measure.sh"
data=$1 tool=$2 stub=$3 runs=$4 samples=$5 sizes=$6
shift 6
out="$data/build-out"
mkdir -p "$out"
drop_outputs="rm -f '$out/ours.exe' '$out/zip9.zip'"

build() {   # PROGRAM NAME -> the command line, one word a line
  case $1 in
    ours) printf '%s\n' "$tool" build -q --stub "$stub" -o "$out/ours.exe" "$data/$2" ;;
    # zip names members after the path it is given: run from DATA_DIR.
    zip9) printf '%s\n' sh -c "cd '$data' && exec zip -q -r -9 -X '$out/zip9.zip' '$2'" ;;
  esac
}

stub_size=$(stat -c %s "$stub")
for name in "$@"; do
  mapfile -t command < <(build ours "$name")
  measure_once "$drop_outputs" "${command[@]}" >/dev/null
  "$tool" test -q "$out/ours.exe" >>"$BENCH_LOG" 2>&1 || { echo "bench: the build of $name does not test" >&2; exit 1; }
  echo "build-$name-ours $(stat -c %s "$out/ours.exe")" >>"$sizes"
  mapfile -t command < <(build zip9 "$name")
  measure_once "$drop_outputs" "${command[@]}" >/dev/null
  echo "build-$name-zip9 $(( $(stat -c %s "$out/zip9.zip") + stub_size ))" >>"$sizes"
  for round in $(seq "$runs"); do
    for program in ours zip9; do
      mapfile -t command < <(build "$program" "$name")
      record_sample "$samples" "build-$name" "$program" "$round" "$drop_outputs" "${command[@]}"
    done
  done
done
rm -rf "$out"
