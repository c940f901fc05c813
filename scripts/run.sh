#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job. Until the
# viewer itself can start, the main job is the benchmark suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
shopt -s nullglob
for b in build/bench_*; do
  [ -x "$b" ] && "$b" --benchmark_min_time=0.05
done
