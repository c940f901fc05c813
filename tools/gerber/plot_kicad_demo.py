#!/usr/bin/python3
"""Plots the Gerber and Excellon fixtures of the reader tests with KiCad.

    /usr/bin/python3 plot_kicad_demo.py OUTPUT_DIR [BOARD.kicad_pcb]

Needs KiCad's Python module (Debian `kicad`) and, for the default board,
Debian `kicad-demos`. Writes four layers (front and back copper, front
solder mask, board outline) as RS-274X with X2 and net attributes, and one
Excellon drill file in inches with a FORMAT comment. Only KiCad regenerates
the fixtures: nothing here edits them.
"""
import os
import sys

import pcbnew

DEFAULT_BOARD = "/usr/share/kicad/demos/ecc83/ecc83-pp.kicad_pcb"
LAYERS = [("F_Cu", pcbnew.F_Cu), ("B_Cu", pcbnew.B_Cu), ("F_Mask", pcbnew.F_Mask),
          ("Edge_Cuts", pcbnew.Edge_Cuts)]


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 1
    out = os.path.abspath(argv[1])
    board = pcbnew.LoadBoard(argv[2] if len(argv) > 2 else DEFAULT_BOARD)
    os.makedirs(out, exist_ok=True)

    controller = pcbnew.PLOT_CONTROLLER(board)
    options = controller.GetPlotOptions()
    options.SetOutputDirectory(out)
    options.SetFormat(pcbnew.PLOT_FORMAT_GERBER)
    options.SetUseGerberX2format(True)
    options.SetIncludeGerberNetlistInfo(True)
    options.SetUseGerberProtelExtensions(False)
    options.SetCreateGerberJobFile(False)
    options.SetSubtractMaskFromSilk(False)
    options.SetPlotFrameRef(False)
    options.SetUseAuxOrigin(False)
    options.SetDrillMarksType(pcbnew.PCB_PLOT_PARAMS.NO_DRILL_SHAPE)
    for suffix, layer in LAYERS:
        controller.SetLayer(layer)
        controller.OpenPlotfile(suffix, pcbnew.PLOT_FORMAT_GERBER, suffix)
        controller.PlotLayer()
    controller.ClosePlot()

    writer = pcbnew.EXCELLON_WRITER(board)
    writer.SetMapFileFormat(pcbnew.PLOT_FORMAT_GERBER)
    # Inches, decimal coordinates, plated and unplated holes in one file.
    writer.SetOptions(False, False, board.GetDesignSettings().GetAuxOrigin(), True)
    writer.SetFormat(False)
    writer.CreateDrillandMapFilesSet(out, True, False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
