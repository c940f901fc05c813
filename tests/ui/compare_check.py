#!/usr/bin/env python3
"""The design compare's total difference area beside an independent count.

    compare_check.py TEST_UI BOARDPNG SOURCE_DIR WORK_DIR

Runs the check test of TEST_UI, which compares layer 1 of two committed
boards and writes the grid and its figures; draws layer 1 of both boards
with boardpng --layer at the same grid; counts the differing pixels with
ImageMagick's `compare -metric AE` (Debian imagemagick). The engine's
summed difference area must agree with that count within a rim of one cell
around each difference. Exit code 77 (skipped) without ImageMagick.
"""
import os
import shutil
import subprocess
import sys

test_ui, boardpng, source, work = sys.argv[1:5]
if shutil.which("compare") is None:
    print("ImageMagick's compare is not installed (Debian imagemagick)")
    sys.exit(77)
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
env = dict(os.environ, NORVANE_COMPARE_CHECK=work)
subprocess.run([test_ui, "--gtest_filter=DesignCompareCheck.*"], env=env, check=True, stdout=subprocess.DEVNULL)
figures = {}
with open(os.path.join(work, "engine.txt")) as f:
    for line in f:
        key, value = line.split(" ", 1)
        figures[key] = value.strip()
window, dpi = figures["window"].split(" ")
pictures = []
for name, board in (("reference", "tests/formats/qea/data/board.qea"), ("comparison", "tests/app/data/three_nets.qea")):
    out = os.path.join(work, name + ".png")
    subprocess.run([boardpng, "--layer", "1", "--window-inch", window, "--dpi", dpi, "-o", out,
                    os.path.join(source, board)], check=True, stderr=subprocess.DEVNULL)
    pictures.append(out)
done = subprocess.run(["compare", "-metric", "AE", pictures[0], pictures[1], "null:"], capture_output=True, text=True)
if done.returncode not in (0, 1):
    sys.exit("compare failed: " + done.stderr)
pixels = float(done.stderr.split()[0])
cells, rim = float(figures["cells"]), float(figures["rim"])
print("engine %.0f cells in %s regions, ImageMagick %.0f pixels, rim %.0f" % (cells, figures["regions"], pixels, rim))
if pixels == 0 or abs(cells - pixels) > rim:
    sys.exit("the engine's area and the pixel count differ by more than the rim")
