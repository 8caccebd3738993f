#!/usr/bin/env bash
# Benchmarks, side by side with peer tools in one run, each figure with its
# ratio: inflate throughput, unpacking natively, the real stub under Wine,
# the stub's size and the built file's size. Run after ./test.sh has built
# everything; installs the peers it needs (Debian 12, as root).
# Environment: BENCH_RUNS (native runs, default 5), BENCH_WINE_RUNS
# (default 3), BENCH_LARGE_MB (default 128), BENCH_SMALL_FILES (1500),
# BENCH_HOST_BUILD (the Release host build that it makes and measures,
# build/bench-host).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
runs=${BENCH_RUNS:-5}
wine_runs=${BENCH_WINE_RUNS:-3}
large_mb=${BENCH_LARGE_MB:-128}
small_files=${BENCH_SMALL_FILES:-1500}
data="$root/build/bench-data"
host_build=${BENCH_HOST_BUILD:-build/bench-host}
case $host_build in /*) ;; *) host_build="$root/$host_build" ;; esac
tool="$host_build/fardel-sfx"
shipped_build="$root/build/bench-stub-shipped"
nocheck_build="$root/build/bench-stub"

install_peers() {
  local missing=()
  command -v unzip >/dev/null || missing+=(unzip)
  command -v 7zz >/dev/null || missing+=(7zip)
  command -v bsdtar >/dev/null || missing+=(libarchive-tools)
  command -v zip >/dev/null || missing+=(zip)
  [ -x /usr/bin/time ] || missing+=(time)
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null
  fi
}

heading() { printf '\n== %s ==\n' "$1"; }

# Both stubs from this tree with the shipped build's options, one of them
# without the check after each write: BUILD_DIR ON|OFF.
build_stub() {
  cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DFARDEL_BENCH_NO_CANCEL_CHECK="$2" >/dev/null 2>&1
  cmake --build "$1" --target sfxstub -j"$(nproc)" >/dev/null
}

[ -f build/stub/sfxstub.exe ] || { echo "build first: ./test.sh (or scripts/build.sh)" >&2; exit 1; }
install_peers
cmake -S . -B "$host_build" -DCMAKE_BUILD_TYPE=Release -DFARDEL_STUB_DIR="$root/build/stub" >/dev/null
cmake --build "$host_build" --target fardel-sfx -j"$(nproc)" >/dev/null
started=$(date +%s)

heading "Preparing inputs"
python3 bench/make_inputs.py "$data" "$large_mb" "$small_files"
for name in large tree; do
  if [ ! -f "$data/$name.zip" ] || [ -n "$(find "$data/$name" -newer "$data/$name.zip" | head -n 1)" ]; then
    rm -f "$data/$name.zip"
    (cd "$data" && zip -q -r "$name.zip" "$name")
  fi
  # Always rebuilt: the tool and the stub may have changed.
  "$tool" build -q -o "$data/$name.exe" "$data/$name"
done
echo "  large: ${large_mb} MB in one file; tree: $small_files small files; ZIP files by zip (default level)"

heading "1. Inflate throughput"
bench/run_inflate_bench.sh "$host_build" 64 | sed 's/^/  /'
echo "  goal: file to file >=1.20x zlib"

heading "2. Unpacking natively"
bench/unpack_native.sh "$data" "$tool" "$runs" | sed 's/^/  /'

heading "3. The stub under Wine (/AUTO into a folder)"
build_stub "$shipped_build" OFF
build_stub "$nocheck_build" ON
stub="$shipped_build/sfxstub.exe"
echo "  median of $wine_runs runs; both stubs built from this tree"
bench/unpack_wine.sh "$root/build/bench-wine" "$data" "$tool" "$stub" "$nocheck_build/sfxstub.exe" "$wine_runs"

heading "4. Stub size"
bench/stub_size.sh "$stub"

heading "5. Built-file size (tree input)"
bench/built_size.sh "$data/tree" "$tool" "$stub" "$data"

printf '\nbench.sh: %d s in all\n' "$(( $(date +%s) - started ))"
