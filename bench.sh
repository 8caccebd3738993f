#!/usr/bin/env bash
# Benchmarks, side by side with peer programs in one run, printed as one
# table (bench/table.py): unpacking natively against unzip, 7zz and
# bsdtar, the inflater against zlib and libdeflate, the real stub under
# Wine against an NSIS installer of the same files, with the calls each
# makes per megabyte, the stub's size and the built file's size. Run
# after ./test.sh has built everything; installs the peers it needs
# (Debian 12, as root). Nothing here is part of the test suite.
# Besides unpacking: re-extracting over the files of an earlier run, and
# testing (a large stored member, 65,534 tiny members, a tree 12 folders
# deep) against the peers' tests; and building, its time and the built
# file's size on every input (and on one huge file) against zip -9.
# Environment: BENCH_RUNS (native rounds, default 5), BENCH_WINE_RUNS
# (default 5), BENCH_INFLATE_RUNS (runs of bench/inflate_bench, default 3),
# BENCH_LARGE_MB (default 128), BENCH_SMALL_FILES (1500), BENCH_COUNT_MB
# (the slice unpacked to count calls under Wine, default 16), BENCH_JOBS
# (parallel build jobs, default: all cores), BENCH_HOST_BUILD (the Release
# host build that it makes and measures, build/bench-host), BENCH_HUGE_MB
# (the huge file that only the build step uses, default 1000), BENCH_STEPS
# (the steps to run, of: native inflate wine calls sizes build; default
# all, e.g. BENCH_STEPS=build for the builds alone) and BENCH_NATIVE (the
# native parts, among "extract again test"; default: all).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
runs=${BENCH_RUNS:-5}
wine_runs=${BENCH_WINE_RUNS:-5}
inflate_runs=${BENCH_INFLATE_RUNS:-3}
large_mb=${BENCH_LARGE_MB:-128}
small_files=${BENCH_SMALL_FILES:-1500}
count_mb=${BENCH_COUNT_MB:-16}
jobs=${BENCH_JOBS:-$(nproc)}
huge_mb=${BENCH_HUGE_MB:-1000}
steps=" ${BENCH_STEPS:-native inflate wine calls sizes build} "
data="$root/build/bench-data"
results="$data/results"
host_build=${BENCH_HOST_BUILD:-build/bench-host}
case $host_build in /*) ;; *) host_build="$root/$host_build" ;; esac
tool="$host_build/fardel-sfx"
shipped_build="$root/build/bench-stub-shipped"
nocheck_build="$root/build/bench-stub"
rig="$root/build/bench-wine"
export BENCH_LOG="$data/bench.log"

install_peers() {
  local missing=()
  command -v unzip >/dev/null || missing+=(unzip)
  command -v 7zz >/dev/null || missing+=(7zip)
  command -v bsdtar >/dev/null || missing+=(libarchive-tools)
  command -v zip >/dev/null || missing+=(zip)
  command -v makensis >/dev/null || missing+=(nsis)
  command -v strace >/dev/null || missing+=(strace)
  [ -x /usr/bin/time ] || missing+=(time)
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null
  fi
}

step() { printf 'bench: %s\n' "$1" >&2; }
wants() { [[ $steps == *" $1 "* ]]; }

# Both stubs from this tree with the shipped build's options, one of them
# without the check after writes: BUILD_DIR ON|OFF.
build_stub() {
  cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DFARDEL_BENCH_NO_CANCEL_CHECK="$2" >/dev/null 2>&1
  cmake --build "$1" --target sfxstub -j"$jobs" >/dev/null
}

[ -f build/stub/sfxstub.exe ] || { echo "build first: ./test.sh (or scripts/build.sh)" >&2; exit 1; }
install_peers
started=$(date +%s)
mkdir -p "$data"
: >"$BENCH_LOG"
rm -rf "$results" && mkdir -p "$results"
printf '%s\n' "runs $runs" "wine_runs $wine_runs" "large_mb $large_mb" "small_files $small_files" \
  "count_mb $count_mb" "huge_mb $huge_mb" "threads $(nproc)" >"$results/settings.txt"

step "building the Release tool, the inflate benchmark and both stubs"
cmake -S . -B "$host_build" -DCMAKE_BUILD_TYPE=Release -DFARDEL_STUB_DIR="$root/build/stub" >/dev/null
cmake --build "$host_build" --target fardel-sfx inflate_bench -j"$jobs" >/dev/null
build_stub "$shipped_build" OFF
wants wine && build_stub "$nocheck_build" ON
stub="$shipped_build/sfxstub.exe"

step "preparing the inputs in $data"
python3 bench/make_inputs.py "$data" "$large_mb" "$small_files" "$huge_mb"
if wants native || wants wine || wants calls; then
  for name in large tree tiny random members deep; do
    if [ ! -f "$data/$name.zip" ] || [ -n "$(find "$data/$name" -newer "$data/$name.zip" | head -n 1)" ]; then
      rm -f "$data/$name.zip"
      # Random bytes are stored, as every builder stores what does not shrink.
      level=(); [ "$name" = random ] && level=(-0)
      (cd "$data" && zip -q -r "${level[@]}" "$name.zip" "$name")
    fi
  done
  for name in large tree tiny random members deep; do
    # Always rebuilt: the tool and the stub may have changed.
    "$tool" build -q -o "$data/$name.exe" "$data/$name"
  done
fi

if wants native; then
  step "unpacking natively, $runs rounds"
  bench/unpack_native.sh "$data" "$tool" "$runs" "$results/samples.txt"
fi

if wants inflate; then
  step "the inflater, $inflate_runs runs of bench/inflate_bench"
  for run in $(seq "$inflate_runs"); do
    "$host_build/bench/inflate_bench" 64 >"$results/inflate-$run.txt"
  done
fi

if wants wine; then
  step "under Wine, $wine_runs rounds (the NSIS installers are made once per input)"
  bench/unpack_wine.sh "$rig" "$data" "$tool" "$stub" "$nocheck_build/sfxstub.exe" "$wine_runs" \
    "$results/samples.txt"
fi
if wants calls; then
  step "counting calls under Wine"
  bench/wine_calls.sh "$rig" "$data" "$tool" "$stub" "$count_mb" "$results"
fi
"$root/scripts/wine-stop.sh" "$rig" >/dev/null 2>&1 || true

if wants sizes; then
  step "sizes"
  bench/stub_size.sh "$stub" "$results/sizes.txt" >>"$BENCH_LOG"
  bench/built_size.sh "$data/tree" "$tool" "$stub" "$data" "$results/sizes.txt"
fi

if wants build; then
  step "building against zip -9, $runs rounds"
  bench/build_native.sh "$data" "$tool" "$stub" "$runs" "$results/samples.txt" "$results/sizes.txt" \
    large tree random members tiny huge deep
fi

python3 bench/table.py "$results"
printf 'bench.sh: %d s in all; every run'"'"'s figures in %s, the programs'"'"' output in %s\n' \
  "$(( $(date +%s) - started ))" "$results" "$BENCH_LOG"
