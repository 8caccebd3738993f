# Sourced by the benchmark scripts: runs a command several times and
# gives the median wall time and the median peak resident memory.
#
# measure_median RUNS PREPARE COMMAND...
#   PREPARE is a shell command run untimed before every run (e.g. emptying
#   the output folder). Prints "SECONDS KILOBYTES"; the command's output
#   goes to BENCH_LOG.
BENCH_LOG=${BENCH_LOG:-/dev/null}
GNU_TIME=/usr/bin/time

median_of() {   # numbers on stdin, one a line -> the median
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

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

measure_median() {   # RUNS PREPARE COMMAND...
  local runs=$1 prepare=$2
  shift 2
  local samples
  samples=$(for _ in $(seq "$runs"); do measure_once "$prepare" "$@" || return 1; done)
  echo "$(echo "$samples" | cut -d' ' -f1 | median_of) $(echo "$samples" | cut -d' ' -f2 | median_of)"
}

ratio() {   # A B -> A / B to two decimals
  awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f", a / b }'
}
