#!/usr/bin/env bash
# The real stub under Wine: a self-extractor run unattended (/AUTO with
# the target folder) on each input, wall time from start to exit, median
# of RUNS runs. Each input runs once with the shipped stub and once with
# the benchmark-only stub that leaves out the message-queue check after
# each write; the difference is that check's share of the run. Both files
# wrap the same ZIP file (NAME.zip), so only the stub differs, and their
# runs alternate, so that a change in the machine's load falls on both. A
# file of one tiny member gives Wine's own start-up and exit time.
# Usage: unpack_wine.sh RIG_BUILD DATA_DIR TOOL SHIPPED_STUB NO_CHECK_STUB [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
. "$here/measure.sh"
rig=$1 data=$(cd "$2" && pwd) tool=$3 shipped=$4 nocheck=$5 runs=${6:-3}
out="$data/wine-out"
windows_out="Z:$(echo "$out" | tr / '\\')"
empty_out="rm -rf '$out' && mkdir -p '$out'"

wrap() {   # ZIP STUB OUT.exe
  "$tool" build -q --zip "$1" --stub "$2" -o "$3"
}

run_once() {   # FILE.exe -> "SECONDS KILOBYTES"
  measure_once "$empty_out" "$root/scripts/wine-run.sh" "$rig" wine "$1" /AUTO "$windows_out"
}

run_stub() {   # FILE.exe -> "SECONDS KILOBYTES"
  measure_median "$runs" "$empty_out" "$root/scripts/wine-run.sh" "$rig" wine "$1" /AUTO "$windows_out"
}

# FIRST.exe SECOND.exe -> "FIRST_MEDIAN SECOND_MEDIAN" (seconds), runs alternating.
run_pair() {
  local first="" second=""
  for _ in $(seq "$runs"); do
    first+="$(run_once "$1" | cut -d' ' -f1)"$'\n'
    second+="$(run_once "$2" | cut -d' ' -f1)"$'\n'
  done
  echo "$(printf '%s' "$first" | median_of) $(printf '%s' "$second" | median_of)"
}

"$root/scripts/wine-start.sh" "$rig" >/dev/null

tiny="$data/wine-tiny"
rm -rf "$tiny" && mkdir -p "$tiny" && echo tiny >"$tiny/tiny.txt"
"$tool" build -q --stub "$shipped" -o "$data/wine-tiny.exe" "$tiny"
startup=$(run_stub "$data/wine-tiny.exe")
printf '  %-34s %8.2f s\n' "start-up and exit (one tiny member)" "${startup% *}"

for name in large tree; do
  wrap "$data/$name.zip" "$shipped" "$data/wine-$name.exe"
  wrap "$data/$name.zip" "$nocheck" "$data/wine-$name-nocheck.exe"
  pair=$(run_pair "$data/wine-$name.exe" "$data/wine-$name-nocheck.exe")
  with="${pair% *} 0"
  without="${pair#* } 0"
  share=$(awk -v a="${with% *}" -v b="${without% *}" 'BEGIN { printf "%.0f", 100 * (a - b) / a }')
  printf '  %-34s %8.2f s\n' "$name, shipped stub" "${with% *}"
  printf '  %-34s %8.2f s\n' "$name, without the check" "${without% *}"
  echo "  $name: share of the message-queue check after each write: $share% (ratio shipped/without $(ratio "${with% *}" "${without% *}")x)"
done
rm -rf "$out" "$tiny"
"$root/scripts/wine-stop.sh" "$rig" >/dev/null 2>&1 || true
