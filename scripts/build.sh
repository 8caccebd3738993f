#!/usr/bin/env bash
# Configures and builds both builds from this tree: build/stub (MinGW-w64
# i686: sfxstub.exe and the Wine test driver) and build/host (g++: core,
# fardel-sfx, tests). Safe to run again; only what changed is rebuilt.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
mkdir -p build

configure() {   # build-dir, cmake arguments...
  local dir=$1
  shift
  if ! cmake -S . -B "$dir" "$@" > "$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"
    exit 1
  fi
}

configure build/stub -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
cmake --build build/stub -j"$JOBS"
configure build/host -DCMAKE_BUILD_TYPE=Release -DFARDEL_STUB_DIR="$PWD/build/stub"
cmake --build build/host -j"$JOBS"
