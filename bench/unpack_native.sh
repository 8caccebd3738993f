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
# testing (groups "test-random", "test-members", "test-deep" and, for the
# memory of a test of one member, "test-tiny"): fardel-sfx test -q against
# unzip -tq and 7zz t, each printing no more than a verdict; and, with a
# line for each member, fardel-sfx test -v against unzip -t (groups
# "test-members-named", "test-deep-named").
# BENCH_NATIVE chooses the parts, among "extract again test" (default: all).
# Usage: unpack_native.sh DATA_DIR TOOL RUNS SAMPLES   (inputs: DATA_DIR/NAME.zip
# and DATA_DIR/NAME.exe for NAME in large, tree, random, members, deep, tiny)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/measure.sh"
data=$1 tool=$2 runs=$3 samples=$4
out="$data/out"
empty_out="rm -rf '$out' && mkdir -p '$out'"
PROGRAMS=(ours unzip 7zz bsdtar)
parts=" ${BENCH_NATIVE:-extract again test} "
part() { [[ $parts == *" $1 "* ]]; }

unpack_into() {   # PROGRAM NAME FOLDER -> the command line, one word a line
  local zip="$data/$2.zip" exe="$data/$2.exe" folder=$3
  case $1 in
    ours) printf '%s\n' "$tool" extract "$exe" -d "$folder" --overwrite ;;
    unzip) printf '%s\n' unzip -q -o "$zip" -d "$folder" ;;
    7zz) printf '%s\n' 7zz x -y -bd "-o$folder" "$zip" ;;
    bsdtar) printf '%s\n' bsdtar -x -f "$zip" -C "$folder" ;;
  esac
}
unpack() { unpack_into "$1" "$2" "$out"; }   # PROGRAM NAME, into the emptied folder

for name in large tree random; do
  part extract || break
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
again() { unpack_into "$1" tree "$data/again-$1"; }   # PROGRAM, into its own folder
for program in "${PROGRAMS[@]}"; do
  part again || break
  rm -rf "$data/again-$program" && mkdir -p "$data/again-$program"
  mapfile -t command < <(again "$program")
  measure_once : "${command[@]}" >/dev/null
  measure_once : "${command[@]}" >/dev/null
  same_tree "$data/tree" "$data/again-$program/tree" "$program (tree, again)"
done
for round in $(seq "$runs"); do
  part again || break
  for program in "${PROGRAMS[@]}"; do
    mapfile -t command < <(again "$program")
    record_sample "$samples" again-tree "$program" "$round" : "${command[@]}"
  done
done
for program in "${PROGRAMS[@]}"; do rm -rf "$data/again-$program"; done

part test || exit 0
# A group's testers, and their command lines: PROGRAM NAME -> one word a
# line. The quiet forms print a verdict at most, the named ones a line per
# member as well.
TESTERS=(ours unzip 7zz)
NAMED_TESTERS=(ours unzip)
check() {
  local zip="$data/$2.zip" exe="$data/$2.exe"
  case $1 in
    ours) printf '%s\n' "$tool" test -q "$exe" ;;
    unzip) printf '%s\n' unzip -tq "$zip" ;;
    7zz) printf '%s\n' 7zz t -bd "$zip" ;;
  esac
}
check_named() {
  local zip="$data/$2.zip" exe="$data/$2.exe"
  case $1 in
    ours) printf '%s\n' "$tool" test -v "$exe" ;;
    unzip) printf '%s\n' unzip -t "$zip" ;;
  esac
}
test_group() {   # GROUP NAME COMMAND_LINES TESTER...
  local group=$1 name=$2 lines=$3
  shift 3
  for program in "$@"; do
    mapfile -t command < <("$lines" "$program" "$name")
    measure_once : "${command[@]}" >/dev/null
  done
  for round in $(seq "$runs"); do
    for program in "$@"; do
      mapfile -t command < <("$lines" "$program" "$name")
      record_sample "$samples" "$group" "$program" "$round" : "${command[@]}"
    done
  done
}
for name in random members deep tiny; do
  test_group "test-$name" "$name" check "${TESTERS[@]}"
done
for name in members deep; do
  test_group "test-$name-named" "$name" check_named "${NAMED_TESTERS[@]}"
done
