#!/bin/sh
# Remakes the pcb-rnd fixtures of the PADS reader tests: loads the small
# board tools/pads/pcbrnd_board.pcb (traces, a via, an arc, a polygon, a
# text and a netlist) into pcb-rnd, places three footprints of pcb-rnd's own
# library and saves the board as PADS ASCII V2005 and V9.4.
#
# Needs the Debian packages pcb-rnd-core, pcb-rnd-io-alien and
# pcb-rnd-io-standard (pcb-rnd 3.0.6 made the committed files). Two more
# boards are saved when their sources are there: gerbv's example
# "hellboard" (Debian gerbv) and gEDA PCB's example "LED2" (Debian
# pcb-common; PCB_EXAMPLES names another folder holding LED2.pcb).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-"$root/tests/formats/pads/data"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/pcbrnd_board.pcb" "$work/board.pcb"
cat > "$work/make.act" <<ACT
LoadFrom(Layout, $work/board.pcb)
LoadFootprint(0805, R1, 10k)
PasteBuffer(ToLayout, 10, 10, mm)
LoadFootprint(0805, R2, 1k)
PasteBuffer(ToLayout, 20, 10, mm)
LoadFootprint("dip(8)", U1, NE555)
PasteBuffer(ToLayout, 15, 25, mm)
SaveTo(LayoutAs, $work/v2005.asc, "PADS ASCII board (V2005)")
SaveTo(LayoutAs, $work/v94.asc, "PADS ASCII board (V9.4)")
ACT
(cd "$work" && pcb-rnd --gui batch < make.act > make.log 2>&1) || true
test -s "$work/v2005.asc" && test -s "$work/v94.asc" || { cat "$work/make.log"; exit 1; }
cp "$work/v2005.asc" "$out/pcbrnd_v2005.asc"
cp "$work/v94.asc" "$out/pcbrnd_v94.asc"
echo "written: $out/pcbrnd_v2005.asc $out/pcbrnd_v94.asc"
# gerbv's example board, all pours, when Debian's gerbv examples are there.
hell=/usr/share/doc/gerbv/examples/hellboard/hellboard.pcb
if [ -f "$hell" ]; then
  cp "$hell" "$work/hellboard.pcb"
  echo "SaveTo(LayoutAs, $work/hellboard.asc, pads)" > "$work/hell.act"
  (cd "$work" && pcb-rnd --gui batch hellboard.pcb < hell.act > hell.log 2>&1) || true
  test -s "$work/hellboard.asc" || { cat "$work/hell.log"; exit 1; }
  cp "$work/hellboard.asc" "$out/pcbrnd_hellboard.asc"
  echo "written: $out/pcbrnd_hellboard.asc"
fi
# gEDA PCB's example board LED2, saved as PADS. pcb-rnd 3.0.6 crashes
# (SIGSEGV) while it maps this board's traces into signal routes, so its
# io_pads option save_trace_indep writes the traces as drawing items of
# their copper levels instead; the board has no netlist, so no signal is
# lost. Its part labels are written as pcb-rnd writes them.
led2=${PCB_EXAMPLES:-/usr/share/doc/pcb-common/examples}/LED2.pcb
if [ -f "$led2" ]; then
  cp "$led2" "$work/LED2.pcb"
  echo "SaveTo(LayoutAs, $work/led2.asc, pads)" > "$work/led2.act"
  (cd "$work" && pcb-rnd --gui batch -c plugins/io_pads/save_trace_indep=1 LED2.pcb < led2.act > led2.log 2>&1) || true
  test -s "$work/led2.asc" || { cat "$work/led2.log"; exit 1; }
  cp "$work/led2.asc" "$out/pcbrnd_led2.asc"
  echo "written: $out/pcbrnd_led2.asc"
fi
