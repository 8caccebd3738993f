#!/usr/bin/env bash
# The main job, end to end: installs what is missing (Debian 12, as root),
# builds both builds, packs sample/ into a self-extracting file with
# fardel-sfx, and runs that file unattended under Wine on a private,
# headless display. Prints what it built and the tree it unpacked.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
./scripts/build.sh

work=$PWD/build/demo
rm -rf "$work"
mkdir -p "$work"
target="$work/unpacked"
# Wine's drive Z: is the root of the Linux file system.
target_windows="Z:$(echo "$target" | tr / '\\')"

echo "== Building $work/sample.exe from sample/"
build/host/fardel-sfx build -o "$work/sample.exe" --auto --folder "$target_windows" \
  --info "Fardel Self-Extractor demo" sample/

echo "== Inspecting it"
build/host/fardel-sfx info "$work/sample.exe" | sed -n '1,40p'

echo "== Running it unattended under Wine (into $target_windows)"
# The demo keeps a Wine rig of its own, beside the test suite's.
./scripts/wine-run.sh build/demo-rig wine "$work/sample.exe"
./scripts/wine-stop.sh build/demo-rig > /dev/null

echo "== Unpacked tree"
(cd "$target" && find . -print | sort | while read -r entry; do
  if [ -f "$entry" ]; then
    printf '%8d  %s  %s\n' "$(stat -c %s "$entry")" "$(date -r "$entry" '+%Y-%m-%d %H:%M')" "$entry"
  else
    printf '%8s  %16s  %s/\n' "" "" "$entry"
  fi
done)

if diff -r sample "$target/sample" > /dev/null; then
  echo "== The unpacked tree equals sample/ byte for byte"
else
  echo "== The unpacked tree differs from sample/" >&2
  exit 1
fi
