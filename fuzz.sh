#!/usr/bin/env bash
# Runs each fuzz target (inflater, envelope, whole unpacking run) for
# SECONDS seconds from its seed corpus, with the sanitizers on. A finding
# stops the run; its input is written to build/fuzz/TARGET-crash-*.
# Usage: ./fuzz.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")"
[ $# -eq 1 ] || { echo "usage: $0 SECONDS" >&2; exit 2; }
exec tests/fuzz/run_fuzzers.sh build/fuzz --seconds "$1"
