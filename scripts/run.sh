#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job. Until the
# viewer itself can start, the main job is reading a board through the
# translator library and printing its summary, then the benchmark suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build/tools/boardinfo/boardinfo tests/formats/qea/data/board.qea
shopt -s nullglob
# One quick pass of each benchmark. pcb-rnd takes half an hour and more on
# the whole generated PADS board, so the main job compares the two programs
# on the quarter board only; run bench_formats_pads alone for the whole one.
for b in build/bench_*; do
  [ -x "$b" ] && "$b" --benchmark_min_time=0.05 --benchmark_filter='-BM_PadsProcessesBoardinfoAndPcbRnd/1/'
done
