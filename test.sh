#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds both builds and runs
# the whole suite: unit tests, the tool's tests, the package checks and
# the end-to-end suite of the real stub under Wine (all through CTest),
# the unit tests under the sanitizers, the fuzzers' bounded runs and the
# stub's shape and size. Every stage runs even when an earlier one failed;
# the last line sums them up as "test.sh: N passed, N failed: STAGES", and
# the exit code is 1 when anything failed.
set -uo pipefail
cd "$(dirname "$0")"
LOGS=build/test-logs
passed=0
failed=0
stages=()

# tally STAGE PASSED FAILED [NOTE]: adds a stage's counts to the sums.
tally() {
  passed=$((passed + $2))
  failed=$((failed + $3))
  stages+=("$1${4:+ ($4)}")
}

finish() {
  local list
  list=$(printf ', %s' "${stages[@]}")
  echo "test.sh: $passed passed, $failed failed: ${list#, }"
  [ "$failed" -eq 0 ]
  exit
}

# count PATTERN FILE: the number in the last line matching PATTERN
# (an extended regular expression whose one group of digits follows a
# fixed text), 0 without one.
count() {
  sed -nE "s/^.*$1.*$/\\1/p" "$2" | tail -n 1 | grep . || echo 0
}

if ! ./scripts/install-deps.sh || ! ./scripts/build.sh; then
  tally "install and build" 0 1
  finish
fi
mkdir -p "$LOGS"

# CTest: the unit tests, the tool, the package, the stub build and the
# end-to-end groups under Wine. Skipped tests are counted apart.
(cd build/host && ctest --output-on-failure -j"$(nproc)") 2>&1 | tee "$LOGS/ctest.log"
total=$(count 'tests failed out of ([0-9]+)' "$LOGS/ctest.log")
ctest_failed=$(count ', ([0-9]+) tests failed out of' "$LOGS/ctest.log")
skipped=$(grep -cE '\((Skipped|Not Run|Disabled)\)$' "$LOGS/ctest.log")
if [ "$total" -eq 0 ]; then
  tally "unit, tool, package, e2e under Wine" 0 1
else
  tally "unit, tool, package, e2e under Wine" $((total - ctest_failed - skipped)) "$ctest_failed" \
    "$( [ "$skipped" -gt 0 ] && echo "$skipped skipped" )"
fi

# The host unit tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer.
./scripts/sanitized-tests.sh build/asan 2>&1 | tee "$LOGS/sanitizers.log"
sanitized=$?
sanitized_passed=$(count '\[  PASSED  \] ([0-9]+) test' "$LOGS/sanitizers.log")
sanitized_failed=$(count '\[  FAILED  \] ([0-9]+) test' "$LOGS/sanitizers.log")
if [ "$sanitized" -ne 0 ] && [ "$sanitized_failed" -eq 0 ]; then
  sanitized_failed=1   # a build failure or a sanitizer's abort
fi
tally "sanitizers" "$sanitized_passed" "$sanitized_failed"

# Each fuzz target, for 64 and 32 bits, for a fixed number of inputs
# (./fuzz.sh runs longer); the runs stop at the first finding.
FUZZ_RUNS=20000
tests/fuzz/run_fuzzers.sh build/fuzz "$FUZZ_RUNS" 2>&1 | tee "$LOGS/fuzzers.log"
fuzzed=$?
# A target that ran its inputs ends with "FOLDER/TARGET: Done N runs ..."
# (or "ended"); one with a finding with "FOLDER/TARGET: finding, ...".
fuzz_done=$(grep -cE ': (Done|ended)' "$LOGS/fuzzers.log")
fuzz_findings=$(grep -c ': finding, see ' "$LOGS/fuzzers.log")
if [ "$fuzzed" -ne 0 ] && [ "$fuzz_findings" -eq 0 ]; then
  fuzz_findings=1   # a build failure
fi
tally "fuzzers" "$fuzz_done" "$fuzz_findings"

# The stub's shape (a PE32 GUI image importing only system DLLs, one
# header marker, no ZIP signatures) and its size.
if ./scripts/stub-report.sh build/stub/sfxstub.exe; then
  tally "stub report" 1 0
else
  tally "stub report" 0 1
fi

finish
