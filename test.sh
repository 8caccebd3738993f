#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds both builds and runs
# the whole suite: unit tests, the tool's tests, the fuzzers' bounded runs
# and the end-to-end suite of the real stub under Wine. Ends with the size
# of sfxstub.exe.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
./scripts/build.sh

(cd build/host && ctest --output-on-failure -j"$(nproc)")

# The host unit tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer.
./scripts/sanitized-tests.sh build/asan

# Each fuzz target, for 64 and 32 bits, for a fixed number of inputs
# (./fuzz.sh runs longer).
FUZZ_RUNS=20000
tests/fuzz/run_fuzzers.sh build/fuzz "$FUZZ_RUNS"

./scripts/stub-report.sh build/stub/sfxstub.exe
