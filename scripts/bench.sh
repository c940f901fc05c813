#!/usr/bin/env bash
# Runs one quick pass of every benchmark program in build/ (build it first
# with scripts/build.sh). Peers the benchmarks time beside our own code are
# used when installed; a missing one is skipped with one line saying so.
# Every program runs even when one before it fails; the failures are listed
# at the end and the script then exits non-zero.
#
#   bash scripts/bench.sh [extra Google Benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
skip=()
peer() {  # peer <name> <benchmark name part> <check command...>
  local name=$1 part=$2
  shift 2
  if ! "$@" >/dev/null 2>&1; then
    echo "bench: $name is not installed; its comparisons ($part) are skipped"
    skip+=("$part")
  fi
}
peer "pcb-rnd" "PcbRnd" command -v pcb-rnd
peer "gerbv" "Gerbv" command -v gerbv
peer "KLayout" "KLayout" command -v klayout
peer "KiCad's pcbnew Python module" "KiCad" python3 -c "import pcbnew"
# pcb-rnd takes half an hour and more on the whole generated PADS board, so
# the quick pass compares the two programs on the quarter board only; run
# bench_formats_pads alone for the whole one.
skip+=("BM_PadsProcessesBoardinfoAndPcbRnd/1/")
filter="-($(IFS='|'; echo "${skip[*]}"))"
failed=()
start=$SECONDS
for b in build/bench_*; do
  [ -x "$b" ] || continue
  run=("$b")
  # The real windows' benchmark needs an X server.
  if [ "$b" = build/bench_gui ] && [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 1920x1080x24" "$b")
  fi
  status=0
  NO_AT_BRIDGE=1 "${run[@]}" --benchmark_min_time=0.05 --benchmark_filter="$filter" "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "bench: $b failed with exit status $status"
    failed+=("$b (exit status $status)")
  fi
done
echo "bench: all programs ran in $((SECONDS - start)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: ${#failed[@]} program(s) failed:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
