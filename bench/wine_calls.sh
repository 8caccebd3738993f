#!/usr/bin/env bash
# What the stub and the NSIS installer ask of the system per megabyte
# unpacked, under Wine. Each runs on a slice of the large input
# (COUNT_MB megabytes of it, one file) and on the one tiny member, twice
# each: once with Wine's relay channel on, counting the Win32 calls of the
# program's own code by function (bench/wine_calls.py), and once under
# strace -c -f, counting the Linux system calls of the program's process
# by kind (the wineserver, already running, is not traced). The tiny run's
# counts are start-up and exit; bench/table.py takes the difference per
# megabyte. Tracing slows the runs, so none of these is timed.
# Results: RESULTS/calls-PROGRAM-INPUT.txt and syscalls-PROGRAM-INPUT.txt
# for PROGRAM stub, nsis and INPUT tiny, count.
# Usage: wine_calls.sh RIG_BUILD DATA_DIR TOOL STUB COUNT_MB RESULTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
. "$here/measure.sh"
rig=$1 data=$(cd "$2" && pwd) tool=$3 stub=$4 count_mb=$5 results=$6
out="$data/wine-out"
windows_out="Z:$(echo "$out" | tr / '\\')"
MEGABYTE=1000000

count="$data/count"
if [ "$(stat -c %s "$count/slice.bin" 2>/dev/null || echo 0)" != $((count_mb * MEGABYTE)) ] ||
   [ "$data/large/mixed.bin" -nt "$count/slice.bin" ]; then
  rm -rf "$count" && mkdir -p "$count"
  head -c $((count_mb * MEGABYTE)) "$data/large/mixed.bin" >"$count/slice.bin"
  (cd "$data" && rm -f count.zip && zip -q -r count.zip count)
fi
for name in tiny count; do
  "$tool" build -q --zip "$data/$name.zip" --stub "$stub" -o "$data/wine-$name.exe"
  "$here/nsis_installer.sh" "$data/$name" "$data/nsis-$name.exe"
done

run_program() {   # PROGRAM NAME -> the program file and its arguments, one a line
  case $1 in
    stub) printf '%s\n' "$data/wine-$2.exe" /AUTO "$windows_out" ;;
    nsis) printf '%s\n' "$data/nsis-$2.exe" /S "/D=$windows_out" ;;
  esac
}

"$root/scripts/wine-start.sh" "$rig" >/dev/null
log="$data/relay.log"
for program in stub nsis; do
  for name in tiny count; do
    mapfile -t command < <(run_program "$program" "$name")
    rm -rf "$out" && mkdir -p "$out"
    "$root/scripts/wine-run.sh" "$rig" env WINEDEBUG=+pid,+loaddll,+relay wine "${command[@]}" >/dev/null 2>"$log"
    same_tree "$data/$name" "$out/$name" "$program under Wine's relay channel ($name)"
    python3 "$here/wine_calls.py" "$log" "${command[0]}" >"$results/calls-$program-$name.txt"
    rm -f "$log"
    rm -rf "$out" && mkdir -p "$out"
    "$root/scripts/wine-run.sh" "$rig" strace -f -c -o "$results/syscalls-$program-$name.txt" \
      wine "${command[@]}" >>"$BENCH_LOG" 2>&1
    same_tree "$data/$name" "$out/$name" "$program under strace ($name)"
  done
done
rm -rf "$out"
