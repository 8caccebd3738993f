#!/usr/bin/env bash
# Runs each fuzz target (inflater, envelope, whole unpacking run), built
# for 64 bits and for the stub's 32, for SECONDS seconds from its seed
# corpus, with the sanitizers on; the six run at once. A finding stops its
# run; its input is written to build/fuzz/TARGET-crash-* (64 bits) or
# build/fuzz32/TARGET-crash-* (32 bits).
# Usage: ./fuzz.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")"
[ $# -eq 1 ] || { echo "usage: $0 SECONDS" >&2; exit 2; }
exec tests/fuzz/run_fuzzers.sh build/fuzz --seconds "$1"
