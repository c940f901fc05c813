#!/usr/bin/env bash
# The program's main job in a few minutes: builds what is missing of the
# program and of the two tools the job uses (boardinfo, boardpng; the tests
# and benchmarks build in scripts/test.sh), packs the sample board into a
# share package with the program's own command line, starts the package
# (under Xvfb when there is no display), and writes two pictures: the
# program's main window with the board, and the board alone as
# tools/boardpng draws it. The benchmarks are scripts/bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${NORVANE_SKIP_DEPS:-}" ] || bash scripts/install-deps.sh
bash scripts/build.sh norvane boardinfo boardpng
board=${1:-tests/formats/qea/data/board.qea}
out=build/run
mkdir -p "$out"
rm -f "$out"/sample_package.exe "$out"/sample_package.xend "$out"/norvane_screenshot.png "$out"/board.png "$out"/boardinfo.txt
# Its summary goes to a file first: piped into head, a board with more
# lines than head takes (every layer is a line) ended the script under
# pipefail.
build/tools/boardinfo/boardinfo "$board" >"$out/boardinfo.txt"
head -20 "$out/boardinfo.txt"
build/tools/boardpng/boardpng -o "$out/board.png" --size 1280x800 "$board" >/dev/null
echo "run: the board alone, as the view draws it: $out/board.png"
xrun=()
[ -n "${DISPLAY:-}" ] || xrun=(xvfb-run -a -s "-screen 0 1920x1080x24")
export NO_AT_BRIDGE=1
# The package is the program itself with the board behind it; the build
# needs no display and ends. It writes its log beside the design, so it
# packs a copy and the source tree stays clean.
rm -rf "$out/source" && mkdir -p "$out/source"
cp -r "$board" "$out/source/"
src=$(realpath "$out/source/$(basename "$board")")
dst=$PWD/$out/sample_package.exe
timeout 120 build/norvane -sharepkg -src "$src" -dst "$dst" || true
if [ ! -f "$dst" ]; then
  echo "run: the program did not write the package $dst (see its log beside $src)"
  exit 1
fi
chmod +x "$dst"
echo "run: share package $dst"
NORVANE_SCREENSHOT="$PWD/$out/norvane_screenshot.png" timeout 120 "${xrun[@]}" "$dst" || true
if [ -f "$out/norvane_screenshot.png" ]; then
  echo "run: the program's main window with the board: $out/norvane_screenshot.png"
else
  echo "run: the package ended before its main window showed"
fi
cat <<MSG
run: to see your own board (".qea", PADS ASCII, Allegro extract, BoardStation,
     Zuken, ODB++, Gerber, GDSII or ".qed"):
       build/norvane -sharepkg -src /path/to/board -dst my_board && ./my_board
     or: bash scripts/run.sh /path/to/board
MSG
