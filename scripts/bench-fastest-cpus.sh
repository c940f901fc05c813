#!/usr/bin/env bash
# Runs a benchmark pinned to the processors that are fastest right now.
#
#   bash scripts/bench-fastest-cpus.sh N PROGRAM [ARGUMENT ...]
#
# On a shared or virtual machine some processors run slower than others at
# a given moment (other work on the same cores), and which ones changes from
# minute to minute. A frame drawn by four threads ends with its slowest
# tile, so its time then measures the machine rather than the code. This
# times a short one-thread frame (build/bench_render, 10k objects at fit) on
# each processor, prints the ranking, and runs PROGRAM with its arguments
# pinned to the N fastest. Compare two builds by calling it for each in
# turn, several rounds: the ranking is taken again every call.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
  echo "usage: $0 N PROGRAM [ARGUMENT ...]" >&2
  exit 2
fi
n=$1
shift
probe=$root/build/bench_render
[ -x "$probe" ] || { echo "$probe is missing: build first (scripts/build.sh)" >&2; exit 1; }
# The processors this process may use (a container or a caller's taskset
# may allow a set that does not start at 0), "0-3,6" expanded.
allowed=$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)
cpus_allowed=()
IFS=, read -ra parts <<< "$allowed"
for part in "${parts[@]}"; do
  if [[ $part == *-* ]]; then
    for ((c = ${part%-*}; c <= ${part#*-}; c++)); do cpus_allowed+=("$c"); done
  else
    cpus_allowed+=("$part")
  fi
done
ranking=$(
  for cpu in "${cpus_allowed[@]}"; do
    ms=$(taskset -c "$cpu" "$probe" --benchmark_filter='^BM_BoardFrame/10000/1/1/real_time$' \
           --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
         awk '/_median/ {print $2}')
    echo "${ms:-inf} $cpu"
  done | sort -g
)
cpus=$(echo "$ranking" | head -n "$n" | awk '{print $2}' | paste -sd, -)
echo "processors by one-thread frame (ms): $(echo "$ranking" | awk '{printf "%s:%s ", $2, $1}')-> $cpus" >&2
exec taskset -c "$cpus" "$@"
