#!/usr/bin/env bash
# Runs one quick pass of every benchmark program in build/ (build it first
# with scripts/build.sh). Peers the benchmarks time beside our own code are
# used when installed; a missing one is skipped with one line saying so.
# Every program runs even when one before it fails; the failures are listed
# at the end and the script then exits non-zero.
#
# The programs run in the folder the script is started in: the files they
# keep (pictures) land there, and so does the pass's whole output, as
# bench-<date>-<time>.txt beside them.
#
# The quick pass measures each row once (NORVANE_BENCH_QUICK, see
# bench/quick_pass.h), reads the generated 100 MB ODB++ job and unpacks the
# generated 200 MB ODB++ archive at a quarter of their sizes, and leaves out
# the long rows below: a peer taking ten to a hundred times our own row's
# time on a large input, or the old way of an algorithm on its largest case.
# --long runs every row with its full rounds. The last line says how long
# the whole pass took.
#
#   bash scripts/bench.sh [--long] [extra Google Benchmark options]
set -euo pipefail
build=$(cd "$(dirname "$0")/.." && pwd)/build
shopt -s nullglob
long=false
if [ "${1:-}" = "--long" ]; then
  long=true
  shift
fi
log=$PWD/bench-$(date +%Y%m%d-%H%M%S).txt
exec > >(tee "$log") 2>&1
echo "bench: $(date '+%F %T'), load $(cut -d' ' -f1-3 /proc/loadavg), writing $log"
pass=$SECONDS
skip=()
peer() {  # peer <name> <benchmark name part> <check command...>
  local name=$1 part=$2
  shift 2
  if ! "$@" >/dev/null 2>&1; then
    echo "bench: $name is not installed; its comparisons ($part) are skipped"
    skip+=("$part")
  fi
}
if ! $long; then
  export NORVANE_BENCH_QUICK=1
  # The peers on the large generated inputs, each ten to a hundred times our
  # own row's time: pcb-rnd loading the PADS board (minutes for a quarter of
  # it, half an hour and more for the whole), gerbv drawing the 100 MB
  # Gerber file and exporting the Gerber set as PDF, KLayout loading the
  # GDSII file, libsexp parsing the 50 MB keyword text. Our own rows on the
  # same inputs stay in the quick pass.
  skip+=("BM_PadsProcessesBoardinfoAndPcbRnd/" "BM_PadsWrittenFileLoadedByPcbRnd/" "BM_GerbvExportPdf/"
    "BM_GerbvPngGerber100MB/" "BM_GerbvExportPng100MB/" "BM_KLayoutLoadGds/" "BM_LibsexpParse/")
  # The old ways kept beside the new ones, on their largest cases: a search
  # per target over a mesh of pins, every name against 100,000 star pieces,
  # a key-in line of a million blanks split the old way.
  skip+=("BM_MeshNetEveryPointAPin/0/" "BM_StarNamesBefore/100000/" "BM_KeyInBlanksBefore/1000000/")
  # The ODB++ symbols looked up by a file-system question per pad.
  skip+=("BM_OdbSymbolShapes_PerPadStat/")
fi
peer "pcb-rnd" "PcbRnd" command -v pcb-rnd
peer "gerbv" "Gerbv" command -v gerbv
peer "KLayout" "KLayout" command -v klayout
peer "KiCad's pcbnew Python module" "KiCad" python3 -c "import pcbnew"
filter=()
[ ${#skip[@]} -eq 0 ] || filter=("--benchmark_filter=-($(IFS='|'; echo "${skip[*]}"))")
failed=()
for b in "$build"/bench_*; do
  # Programs only: build/bench_data holds the real ODB++ job the rows read.
  if [ ! -f "$b" ] || [ ! -x "$b" ]; then continue; fi
  run=("$b")
  # The real windows' benchmark needs an X server.
  if [ "$(basename "$b")" = bench_gui ] && [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 1920x1080x24" "$b")
  fi
  status=0
  from=$SECONDS
  NO_AT_BRIDGE=1 "${run[@]}" --benchmark_min_time=0.05 "${filter[@]}" "$@" || status=$?
  echo "bench: $(basename "$b") took $((SECONDS - from)) s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  if [ "$status" -ne 0 ]; then
    echo "bench: $b failed with exit status $status"
    failed+=("$b (exit status $status)")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: ${#failed[@]} program(s) failed:"
  printf '  %s\n' "${failed[@]}"
fi
# The last line: the whole pass, from the first check of the peers to the
# end of the last program.
whole=$((SECONDS - pass))
echo "bench: the whole pass took $((whole / 60)) min $((whole % 60)) s ($whole s), load $(cut -d' ' -f1-3 /proc/loadavg)"
[ ${#failed[@]} -eq 0 ]
