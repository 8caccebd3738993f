#!/usr/bin/env bash
# Builds the host test binaries (unit_tests and tool_tests) with
# AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of
# their own and runs them.
# Usage: sanitized-tests.sh BUILD
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD" >&2; exit 2; }
cd "$(dirname "$0")/.."
dir=$1
mkdir -p "$dir"
if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARDEL_SANITIZE=ON \
    > "$dir/configure.log" 2>&1; then
  cat "$dir/configure.log"
  exit 1
fi
cmake --build "$dir" -j"$(nproc)" --target unit_tests tool_tests
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$dir/tests/unit_tests" --gtest_brief=1
"$dir/tests/tool_tests" --gtest_brief=1
