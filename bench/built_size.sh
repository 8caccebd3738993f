#!/usr/bin/env bash
# Built-file size on one input folder: fardel-sfx build at its default
# level against the same folder packed by zip -9 and by 7-Zip's ZIP writer
# at its strongest deflate setting, each plus the stub (what a
# self-extractor made from that ZIP file would weigh). Goal: ours at most
# 0.97 of zip -9's.
# Usage: built_size.sh FOLDER TOOL STUB WORK_DIR
set -euo pipefail
folder=$(cd "$1" && pwd) tool=$2 stub=$3
work=$(mkdir -p "$4" && cd "$4" && pwd)
GOAL=0.97
rm -f "$work/size-ours.exe" "$work/size-zip9.zip" "$work/size-7zz.zip"
parent=$(dirname "$folder") base=$(basename "$folder")
"$tool" build -q --stub "$stub" -o "$work/size-ours.exe" "$folder"
(cd "$parent" && zip -q -r -9 -X "$work/size-zip9.zip" "$base")
(cd "$parent" && 7zz a -bd -tzip -mx=9 -mm=Deflate -mfb=258 -mpass=15 "$work/size-7zz.zip" "$base" >/dev/null)
stub_size=$(stat -c %s "$stub")
ours=$(stat -c %s "$work/size-ours.exe")
zip9=$(( $(stat -c %s "$work/size-zip9.zip") + stub_size ))
sevenzip=$(( $(stat -c %s "$work/size-7zz.zip") + stub_size ))
awk -v o="$ours" -v z="$zip9" -v s="$sevenzip" -v g="$GOAL" -v n="$(find "$folder" -type f | wc -l)" 'BEGIN {
  printf "  input: %d file(s)\n", n
  printf "  %-34s %10d bytes\n", "fardel-sfx build (default level)", o
  printf "  %-34s %10d bytes\n", "zip -9, plus the stub", z
  printf "  %-34s %10d bytes\n", "7zz -mx=9 Deflate pass 15, plus stub", s
  printf "  ours / zip -9: %.3f   goal <=%.2f: %s\n", o / z, g, o / z <= g ? "met" : "missed"
  printf "  ours / 7zz:    %.3f\n", o / s }'
rm -f "$work/size-ours.exe" "$work/size-zip9.zip" "$work/size-7zz.zip"
