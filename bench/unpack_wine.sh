#!/usr/bin/env bash
# The real stub under Wine against what a user would pick instead: the
# self-extractor run unattended (/AUTO with the target folder) and an NSIS
# installer of the same files run silently (/S /D=folder), both in the
# same Wine prefix, wall time from start to exit. A third program, the
# benchmark-only stub without the message-queue check after writes,
# gives that check's share. The stubs wrap the same ZIP file (NAME.zip),
# so only the stub differs. Inputs (bench/make_inputs.py): large, tree,
# random (one stored member of random bytes), and tiny, one tiny member for
# the start-up and exit time.
#
# Every program first runs once untimed (which also warms the prefix) and
# its output is compared with the input folder; then RUNS rounds, each
# running every program on every input, so that a change in the machine's
# load falls on all of them. Samples go to SAMPLES as groups wine-NAME,
# programs stub, nocheck and nsis.
# Usage: unpack_wine.sh RIG_BUILD DATA_DIR TOOL SHIPPED_STUB NO_CHECK_STUB RUNS SAMPLES
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
. "$here/measure.sh"
rig=$1 data=$(cd "$2" && pwd) tool=$3 shipped=$4 nocheck=$5 runs=$6 samples=$7
out="$data/wine-out"
windows_out="Z:$(echo "$out" | tr / '\\')"
empty_out="rm -rf '$out' && mkdir -p '$out'"
INPUTS=(tiny large tree deep random)

programs_for() {   # NAME -> the programs run on it
  if [ "$1" = tiny ]; then echo stub nsis; else echo stub nocheck nsis; fi
}

run_program() {   # PROGRAM NAME -> the command line, one word a line
  case $1 in
    stub) printf '%s\n' "$root/scripts/wine-run.sh" "$rig" wine "$data/wine-$2.exe" /AUTO "$windows_out" ;;
    nocheck) printf '%s\n' "$root/scripts/wine-run.sh" "$rig" wine "$data/wine-$2-nocheck.exe" /AUTO "$windows_out" ;;
    nsis) printf '%s\n' "$root/scripts/wine-run.sh" "$rig" wine "$data/nsis-$2.exe" /S "/D=$windows_out" ;;
  esac
}

for name in "${INPUTS[@]}"; do
  "$tool" build -q --zip "$data/$name.zip" --stub "$shipped" -o "$data/wine-$name.exe"
  "$tool" build -q --zip "$data/$name.zip" --stub "$nocheck" -o "$data/wine-$name-nocheck.exe"
  "$here/nsis_installer.sh" "$data/$name" "$data/nsis-$name.exe"
done

"$root/scripts/wine-start.sh" "$rig" >/dev/null
for name in "${INPUTS[@]}"; do
  for program in $(programs_for "$name"); do
    mapfile -t command < <(run_program "$program" "$name")
    measure_once "$empty_out" "${command[@]}" >/dev/null
    same_tree "$data/$name" "$out/$name" "$program under Wine ($name)"
  done
done
for round in $(seq "$runs"); do
  for name in "${INPUTS[@]}"; do
    for program in $(programs_for "$name"); do
      mapfile -t command < <(run_program "$program" "$name")
      record_sample "$samples" "wine-$name" "$program" "$round" "$empty_out" "${command[@]}"
    done
  done
done
rm -rf "$out"
