#!/usr/bin/env python3
"""The program end to end: "-sharepkg" packs a board of each readable kind
without a display, "-extractqed" writes a package's document out without
one, and a package started under Xvfb shows its board. Every run's stderr
is read: a GTK or GLib warning or critical, or a wx assertion or debug
line, fails the test.

Arguments: the norvane program, the source folder, a scratch folder.
"""
import os
import shutil
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gui_session import bad_lines  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "common"))
from png_read import read_png  # noqa: E402

STDERR_FILES = []
PRINTED = set()


def stderr_file(work, name):
    """A file for one run's stderr, read at the end."""
    path = os.path.join(work, name + ".stderr")
    STDERR_FILES.append(path)
    return open(path, "w")


def stderr_faults():
    faults = ["%s: %s" % (os.path.basename(path), line) for path in STDERR_FILES for line in bad_lines(path)]
    for line in faults:
        if line not in PRINTED:
            PRINTED.add(line)
            print("stderr:", line)
    return faults


def layer_colours(path):
    """Saturated colours (not greys) of the view area, with pixel counts."""
    width, height, channels, rows = read_png(path)
    counts = {}
    for y in range(height * 3 // 10, height * 9 // 10, 2):
        row = rows[y]
        for x in range(width // 10, width * 8 // 10, 2):
            r, g, b = row[x * channels:x * channels + 3]
            if max(r, g, b) - min(r, g, b) < 60:
                continue
            key = (r >> 4, g >> 4, b >> 4)
            counts[key] = counts.get(key, 0) + 1
    return {k: n for k, n in counts.items() if n >= 20}


def main():
    norvane, source, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    gerbers = os.path.join(work, "gerber")
    os.makedirs(gerbers)
    for name in ("ecc83-pp-F_Cu.gbr", "ecc83-pp-B_Cu.gbr", "ecc83-pp-Edge_Cuts.gbr", "ecc83-pp.drl"):
        shutil.copy(os.path.join(source, "tests/formats/manufacturing/data/gerber", name), gerbers)
    # Copies: the build writes its log beside the design.
    shutil.copy(os.path.join(source, "tests/formats/qea/data/board.qea"), work)
    shutil.copy(os.path.join(source, "tests/formats/pads/data/pcbrnd_v94.asc"), work)
    shutil.copytree(os.path.join(source, "tests/formats/manufacturing/data/odb/demo"), os.path.join(work, "demo"))
    boards = {
        "qea": os.path.join(work, "board.qea"),
        "pads": os.path.join(work, "pcbrnd_v94.asc"),
        "odb": os.path.join(work, "demo"),
        "gerber": gerbers,
    }
    env = dict(os.environ, NO_AT_BRIDGE="1", TMPDIR=work)
    env.pop("DISPLAY", None)  # the build needs no display
    failed = False
    for name, board in boards.items():
        package = os.path.join(work, name + ".exe")
        with stderr_file(work, name + "-build") as err:
            run = subprocess.run([norvane, "-sharepkg", "-src", board, "-dst", package], env=env, timeout=300,
                                 stderr=err)
        ok = run.returncode == 0 and os.path.isfile(package) and os.path.isfile(os.path.join(work, name + ".xend"))
        print("%-7s exit %d, package %s" % (name, run.returncode, "written" if ok else "MISSING"))
        failed |= not ok
    if failed or stderr_faults():
        return 1

    # "-extractqed" writes the package's document and ends, without a
    # display, with a clean exit: it crashed on the way out, and needed a
    # display for a mode that shows no window.
    document = os.path.join(work, "extracted.qed")
    with open(document, "wb") as stale:
        stale.write(b"stale")
    with stderr_file(work, "extract") as err:
        run = subprocess.run([os.path.join(work, "qea.exe"), "-extractqed", document], env=env, timeout=120,
                             stderr=err)
    try:
        with open(document, "rb") as f:
            inflated = len(zlib.decompress(f.read()))
    except (OSError, zlib.error):
        inflated = 0
    print("extract exit %d, document of %d bytes inflated" % (run.returncode, inflated))
    if run.returncode != 0 or inflated == 0 or stderr_faults():
        return 1

    shot = os.path.join(work, "pads.png")
    env = dict(os.environ, NO_AT_BRIDGE="1", TMPDIR=work, NORVANE_SCREENSHOT=shot)
    with stderr_file(work, "pads") as err:
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", os.path.join(work, "pads.exe")], env=env,
                       timeout=300, stderr=err)
    if not os.path.isfile(shot):
        print("the started package wrote no picture")
        return 1
    colours = layer_colours(shot)
    print("view area colours:", sorted(colours.items(), key=lambda kv: -kv[1])[:8])
    if len(colours) < 2:
        print("the view area shows no layer colours")
        return 1
    return 1 if stderr_faults() else 0


if __name__ == "__main__":
    sys.exit(main())
