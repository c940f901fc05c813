#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job: a board
# read through the translator library, the same board packed and opened in
# the viewer, then the benchmark suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build/tools/boardinfo/boardinfo tests/formats/qea/data/board.qea
# The program in real windows: a real board (pcb-rnd's PADS sample) packed
# into a share package by the program's own "-sharepkg" build, which needs no
# display, then the package started (under Xvfb without a display) with a
# picture of its main window in the build folder once the board has painted.
if [ -x build/norvane ]; then
  # The build writes its log beside the design: a copy keeps the tree clean.
  package=build/run_package/pcbrnd_v94.exe
  rm -rf build/run_package && mkdir -p build/run_package
  cp tests/formats/pads/data/pcbrnd_v94.asc build/run_package/
  build/norvane -sharepkg -src build/run_package/pcbrnd_v94.asc -dst "$package"
  run=("$package")
  [ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1920x1080x24" "$package")
  rm -f build/norvane_screenshot.png
  NORVANE_SCREENSHOT="$PWD/build/norvane_screenshot.png" NO_AT_BRIDGE=1 timeout 120 "${run[@]}" || true
  if [ -f build/norvane_screenshot.png ]; then
    echo "norvane: the packaged board in build/norvane_screenshot.png"
  else
    echo "norvane: the package ended before its main window showed"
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
