#!/usr/bin/env bash
# Unpacking natively, side by side: fardel-sfx extract on the built file
# against unzip, 7zz and bsdtar on the ZIP file of the same members, each
# into an emptied folder. Every program first runs once untimed and its
# output is compared with the input folder; then RUNS rounds, each running
# the four programs one after the other, so that a change in the
# machine's load falls on all of them. Wall time and peak memory of every
# run go to SAMPLES (groups "large", "tree" and "random").
#
# Then the same for re-extraction (group "again-tree"): each program
# unpacks the tree over the files its own earlier run left, replacing
# them (extract --overwrite, unzip -o, 7zz -y, bsdtar as it does); and for
# testing (groups "test-random", "test-members" and, for the memory of a
# test of one member, "test-tiny"): fardel-sfx test against unzip -t and
# 7zz t, all quiet.
# Usage: unpack_native.sh DATA_DIR TOOL RUNS SAMPLES   (inputs: DATA_DIR/NAME.zip
# and DATA_DIR/NAME.exe for NAME in large, tree, random, members, tiny)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/measure.sh"
data=$1 tool=$2 runs=$3 samples=$4
out="$data/out"
empty_out="rm -rf '$out' && mkdir -p '$out'"
PROGRAMS=(ours unzip 7zz bsdtar)

unpack() {   # PROGRAM NAME -> the command line, one word a line
  local zip="$data/$2.zip" exe="$data/$2.exe"
  case $1 in
    ours) printf '%s\n' "$tool" extract "$exe" -d "$out" --overwrite ;;
    unzip) printf '%s\n' unzip -q -o "$zip" -d "$out" ;;
    7zz) printf '%s\n' 7zz x -y -bd "-o$out" "$zip" ;;
    bsdtar) printf '%s\n' bsdtar -x -f "$zip" -C "$out" ;;
  esac
}

for name in large tree random; do
  for program in "${PROGRAMS[@]}"; do
    mapfile -t command < <(unpack "$program" "$name")
    measure_once "$empty_out" "${command[@]}" >/dev/null
    same_tree "$data/$name" "$out/$name" "$program ($name)"
  done
  for round in $(seq "$runs"); do
    for program in "${PROGRAMS[@]}"; do
      mapfile -t command < <(unpack "$program" "$name")
      record_sample "$samples" "$name" "$program" "$round" "$empty_out" "${command[@]}"
    done
  done
done
rm -rf "$out"

# Re-extraction: a folder of its own for each program, filled once.
again() {   # PROGRAM -> the command line, one word a line
  local zip="$data/tree.zip" exe="$data/tree.exe" folder="$data/again-$1"
  case $1 in
    ours) printf '%s\n' "$tool" extract "$exe" -d "$folder" --overwrite ;;
    unzip) printf '%s\n' unzip -q -o "$zip" -d "$folder" ;;
    7zz) printf '%s\n' 7zz x -y -bd "-o$folder" "$zip" ;;
    bsdtar) printf '%s\n' bsdtar -x -f "$zip" -C "$folder" ;;
  esac
}
for program in "${PROGRAMS[@]}"; do
  rm -rf "$data/again-$program" && mkdir -p "$data/again-$program"
  mapfile -t command < <(again "$program")
  measure_once : "${command[@]}" >/dev/null
  measure_once : "${command[@]}" >/dev/null
  same_tree "$data/tree" "$data/again-$program/tree" "$program (tree, again)"
done
for round in $(seq "$runs"); do
  for program in "${PROGRAMS[@]}"; do
    mapfile -t command < <(again "$program")
    record_sample "$samples" again-tree "$program" "$round" : "${command[@]}"
  done
done
for program in "${PROGRAMS[@]}"; do rm -rf "$data/again-$program"; done

TESTERS=(ours unzip 7zz)
check() {   # PROGRAM NAME -> the command line, one word a line
  local zip="$data/$2.zip" exe="$data/$2.exe"
  case $1 in
    ours) printf '%s\n' "$tool" test -q "$exe" ;;
    unzip) printf '%s\n' unzip -tq "$zip" ;;
    7zz) printf '%s\n' 7zz t -bd "$zip" ;;
  esac
}
for name in random members tiny; do
  for program in "${TESTERS[@]}"; do
    mapfile -t command < <(check "$program" "$name")
    measure_once : "${command[@]}" >/dev/null
  done
  for round in $(seq "$runs"); do
    for program in "${TESTERS[@]}"; do
      mapfile -t command < <(check "$program" "$name")
      record_sample "$samples" "test-$name" "$program" "$round" : "${command[@]}"
    done
  done
done
