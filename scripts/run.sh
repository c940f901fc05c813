#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job. Until the
# viewer itself can start, the main job is reading a board through the
# translator library and printing its summary, then the benchmark suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build/tools/boardinfo/boardinfo tests/formats/qea/data/board.qea
# The program in real windows; without a display under Xvfb, with a picture
# of its main window in the build folder once it shows. The main window
# needs a share package: the program alone says so and ends.
if [ -x build/norvane ]; then
  run=(build/norvane)
  [ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1920x1080x24" build/norvane)
  rm -f build/norvane_screenshot.png
  NORVANE_SCREENSHOT="$PWD/build/norvane_screenshot.png" NO_AT_BRIDGE=1 timeout 120 "${run[@]}" || true
  if [ -f build/norvane_screenshot.png ]; then
    echo "norvane: main window in build/norvane_screenshot.png"
  else
    echo "norvane: ended before its main window showed (it needs a share package)"
  fi
fi
shopt -s nullglob
# One quick pass of each benchmark. pcb-rnd takes half an hour and more on
# the whole generated PADS board, so the main job compares the two programs
# on the quarter board only; run bench_formats_pads alone for the whole one.
for b in build/bench_*; do
  [ -x "$b" ] || continue
  # The real windows' benchmark needs an X server.
  if [ "$b" = build/bench_gui ] && [ -z "${DISPLAY:-}" ]; then
    NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$b" --benchmark_min_time=0.05
    continue
  fi
  "$b" --benchmark_min_time=0.05 --benchmark_filter='-BM_PadsProcessesBoardinfoAndPcbRnd/1/'
done
