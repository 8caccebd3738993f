#!/usr/bin/env bash
# Unpacking natively, side by side: fardel-sfx extract on the built file
# against unzip, 7zz and bsdtar on the ZIP file of the same members. Wall
# time and peak memory, medians of RUNS runs into an emptied folder, with
# the speed ratio against the fastest peer (above 1.00: ours is faster) and
# the memory ratio against unzip's (below 1.00: ours needs less).
# Usage: unpack_native.sh DATA_DIR TOOL [RUNS]   (inputs: DATA_DIR/NAME.zip
# and DATA_DIR/NAME.exe for NAME in large, tree)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/measure.sh"
data=$1
tool=$2
runs=${3:-5}
out="$data/out"
empty_out="rm -rf '$out' && mkdir -p '$out'"

row() {   # NAME SECONDS KILOBYTES
  printf '  %-22s %8.3f s %8d KB\n' "$1" "$2" "$3"
}

bench_input() {   # NAME
  local name=$1 zip="$data/$1.zip" exe="$data/$1.exe"
  echo "$name: $(du -sh --apparent-size "$data/$name" | cut -f1) unpacked," \
       "$(find "$data/$name" -type f | wc -l) file(s)"
  local ours unzip_r sevenzip bsdtar_r
  ours=$(measure_median "$runs" "$empty_out" "$tool" extract "$exe" -d "$out" --overwrite)
  unzip_r=$(measure_median "$runs" "$empty_out" unzip -q -o "$zip" -d "$out")
  sevenzip=$(measure_median "$runs" "$empty_out" 7zz x -y -bd "-o$out" "$zip")
  bsdtar_r=$(measure_median "$runs" "$empty_out" bsdtar -x -f "$zip" -C "$out")
  row "fardel-sfx extract" $ours
  row "unzip -o" $unzip_r
  row "7zz x" $sevenzip
  row "bsdtar -x" $bsdtar_r
  local fastest_name=unzip fastest=${unzip_r% *}
  if awk -v a="${sevenzip% *}" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then fastest_name=7zz fastest=${sevenzip% *}; fi
  if awk -v a="${bsdtar_r% *}" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then fastest_name=bsdtar fastest=${bsdtar_r% *}; fi
  local speed memory
  speed=$(ratio "$fastest" "${ours% *}")
  memory=$(ratio "${ours#* }" "${unzip_r#* }")
  echo "  speed vs fastest peer ($fastest_name): ${speed}x   goal >1.00: $(verdict "$speed" gt 1)"
  echo "  peak memory vs unzip:               ${memory}x   goal <=1.00: $(verdict "$memory" le 1)"
}

verdict() {   # VALUE gt|le LIMIT
  awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN { ok = (op == "gt") ? v > l : v <= l; print ok ? "met" : "missed" }'
}

echo "median of $runs runs; wall time, peak resident memory"
bench_input large
bench_input tree
rm -rf "$out"
