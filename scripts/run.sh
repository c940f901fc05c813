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
for b in build/bench_*; do
  [ -x "$b" ] && "$b" --benchmark_min_time=0.05
done
