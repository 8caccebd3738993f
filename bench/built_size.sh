#!/usr/bin/env bash
# Built-file size on one input folder: fardel-sfx build at its default
# level against the same folder packed by zip -9 and by 7-Zip's ZIP writer
# at its strongest deflate setting, each plus the stub (what a
# self-extractor made from that ZIP file would weigh). Appends the lines
# "built-ours BYTES", "built-zip9 BYTES" and "built-7zz BYTES" to SIZES.
# Usage: built_size.sh FOLDER TOOL STUB WORK_DIR SIZES
set -euo pipefail
folder=$(cd "$1" && pwd) tool=$2 stub=$3 sizes=$5
work=$(mkdir -p "$4" && cd "$4" && pwd)
rm -f "$work/size-ours.exe" "$work/size-zip9.zip" "$work/size-7zz.zip"
parent=$(dirname "$folder") base=$(basename "$folder")
"$tool" build -q --stub "$stub" -o "$work/size-ours.exe" "$folder"
(cd "$parent" && zip -q -r -9 -X "$work/size-zip9.zip" "$base")
(cd "$parent" && 7zz a -bd -tzip -mx=9 -mm=Deflate -mfb=258 -mpass=15 "$work/size-7zz.zip" "$base" >/dev/null)
stub_size=$(stat -c %s "$stub")
{
  echo "built-ours $(stat -c %s "$work/size-ours.exe")"
  echo "built-zip9 $(( $(stat -c %s "$work/size-zip9.zip") + stub_size ))"
  echo "built-7zz $(( $(stat -c %s "$work/size-7zz.zip") + stub_size ))"
} >>"$sizes"
rm -f "$work/size-ours.exe" "$work/size-zip9.zip" "$work/size-7zz.zip"
