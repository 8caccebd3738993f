# Sourced by the benchmark scripts: one timed run of a command, recorded
# among the benchmark's samples. The figures, their medians, spreads and
# ratios are worked out from the samples by bench/table.py.
#
# measure_once PREPARE COMMAND...
#   PREPARE is a shell command run untimed before the run (e.g. emptying
#   the output folder). Prints "SECONDS KILOBYTES": wall time and peak
#   resident memory. The command's output goes to BENCH_LOG.
# record_sample SAMPLES GROUP PROGRAM ROUND PREPARE COMMAND...
#   Measures once and appends "GROUP PROGRAM ROUND SECONDS KILOBYTES" to
#   the file SAMPLES.
BENCH_LOG=${BENCH_LOG:-/dev/null}
GNU_TIME=/usr/bin/time

measure_once() {   # PREPARE COMMAND... -> "SECONDS KILOBYTES"
  local prepare=$1
  shift
  local memory_file
  memory_file=$(mktemp)
  eval "$prepare"
  local start end
  start=$(date +%s%N)
  if ! "$GNU_TIME" -f %M -o "$memory_file" "$@" >>"$BENCH_LOG" 2>&1; then
    echo "failed: $*" >&2
    rm -f "$memory_file"
    return 1
  fi
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(tail -n 1 "$memory_file")" | awk '{ printf "%.4f %d\n", $1 / 1e6, $2 }'
  rm -f "$memory_file"
}

record_sample() {   # SAMPLES GROUP PROGRAM ROUND PREPARE COMMAND...
  local samples=$1 group=$2 program=$3 round=$4 result
  shift 4
  result=$(measure_once "$@") || return 1
  echo "$group $program $round $result" >>"$samples"
}

# A program's output must be the input folder, byte for byte, before its
# time counts: checked once per program and input, on an untimed run.
same_tree() {   # EXPECTED_DIR ACTUAL_DIR WHAT
  if ! diff -rq "$1" "$2" >>"$BENCH_LOG" 2>&1; then
    echo "bench: $3 did not unpack the same files (see $BENCH_LOG)" >&2
    return 1
  fi
}
