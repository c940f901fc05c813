#!/usr/bin/env python3
"""The window draws what the board holds: for a board of each reader family
(".qea", PADS, ODB++, Gerber, GDSII) a package is built and started under
Xvfb with a window manager; the first design view's layer picture and its
world window (NORVANE_VIEW_DUMP) are compared with boardpng's picture of the
same board file, the same window, size, layers and style. Every run's
stderr is read: a GTK or GLib warning or critical, or a wx assertion or
debug line, fails the test.

The view must also show the board where a user looks first: the first view
fits the board centred (its outline's box, else the board's whole box:
boardpng --fit-inch), and the layers a board's silk lies on are among the
visible ones.

The backgrounds differ by design (the view's gradient, boardpng's black), so
each picture is reduced to the pixels where something is drawn, and the two
sets are compared. Every figure is printed.

Arguments: the norvane program, boardpng, the source folder, a scratch folder.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gui_session import Session  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "common"))
from png_read import read_png  # noqa: E402

# Share of the pixels drawn in either picture that may be drawn in one only:
# the one-pixel rounding of the window onto boardpng's grid at edges; a lost
# text or a layer drawn in one only is far above it.
TOLERANCE = 0.01


def read_dump(path):
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, _, rest = line.rstrip("\n").partition(" ")
            values[key] = rest
    return values


def background_rows(dump, height):
    """The view's background colour of each row: its gradient from the
    background colour at the top to white at the bottom, or plain."""
    r, g, b = (int(v) for v in dump["background"].split())
    if dump["gradient"] != "1":
        return [(r, g, b)] * height

    def mix(c, t):
        # lround of a half-up value, as the view rounds
        return int((c + (255 - c) * t) + 0.5)

    return [tuple(mix(c, y / (height - 1) if height > 1 else 0.0) for c in (r, g, b)) for y in range(height)]


def near(p, q):
    return abs(p[0] - q[0]) <= 2 and abs(p[1] - q[1]) <= 2 and abs(p[2] - q[2]) <= 2


def board_fill(path):
    """The colour of the board's fill when one colour covers a tenth of the
    picture besides black, else None: it is background too, so that the
    objects alone are compared, texts among them."""
    width, height, channels, rows = read_png(path)
    counts = {}
    for row in rows:
        for x in range(width):
            p = tuple(row[x * channels:x * channels + 3])
            if p != (0, 0, 0):
                counts[p] = counts.get(p, 0) + 1
    if not counts:
        return None
    colour, count = max(counts.items(), key=lambda kv: kv[1])
    return colour if count * 10 >= width * height else None


def drawn_mask(path, rows_background, fill):
    width, height, channels, rows = read_png(path)
    mask = bytearray(width * height)
    for y in range(height):
        row, bg = rows[y], rows_background[y]
        for x in range(width):
            p = row[x * channels:x * channels + 3]
            if not near(p, bg) and (fill is None or not near(p, fill)):
                mask[y * width + x] = 1
    return width, height, mask


# The fit: the board's box lies inside the view's window, centred, and
# fills it along one side but for the margin (15 pixels a side).
FIT_CENTRE = 0.01
FIT_FILL = 0.9


def check_fit(name, dump, files, boardpng):
    box = [float(v) for v in subprocess.run([boardpng, "--fit-inch"] + files, check=True, capture_output=True,
                                            text=True).stdout.split()[-4:]]
    x1, y1, x2, y2 = (float(v) for v in dump["window"].split())
    w, h = x2 - x1, y2 - y1
    inside = box[0] >= x1 - 1e-9 and box[1] >= y1 - 1e-9 and box[2] <= x2 + 1e-9 and box[3] <= y2 + 1e-9
    dx = abs((box[0] + box[2]) / 2 - (x1 + x2) / 2) / w
    dy = abs((box[1] + box[3]) / 2 - (y1 + y2) / 2) / h
    fill = max((box[2] - box[0]) / w, (box[3] - box[1]) / h)
    ok = inside and dx <= FIT_CENTRE and dy <= FIT_CENTRE and fill >= FIT_FILL
    print("%-7s fit: board %s in window %.4g %.4g %.4g %.4g; off centre %.2f %% / %.2f %%, filled %.1f %% %s" %
          (name, " ".join("%.4g" % v for v in box), x1, y1, x2, y2, 100 * dx, 100 * dy, 100 * fill,
           "ok" if ok else "WRONG"))
    return ok


def check_layers(name, dump, shown):
    visible = {int(v, 16) for v in dump["layers"].split()}
    missing = [layer for layer in shown if layer not in visible]
    print("%-7s layers %s %s" % (name, " ".join("0x%X" % v for v in shown), "shown" if not missing else
                                 "HIDDEN: " + " ".join("0x%X" % v for v in missing)))
    return not missing


def compare(name, board, files, session, boardpng, work, shown=()):
    prefix = os.path.join(work, name + "_view")
    shot = os.path.join(work, name + "_window.png")
    if not session.show_package(name, board, shot, prefix):
        print("%-7s the package showed no design view" % name)
        return False
    dump = read_dump(prefix + ".txt")
    fitted = check_fit(name, dump, files, boardpng)
    layers_shown = check_layers(name, dump, shown)
    width, height = (int(v) for v in dump["size"].split())
    x1, y1, x2, y2 = (float(v) for v in dump["window"].split())
    dpi = width / (x2 - x1)
    layers = ",".join(dump["layers"].split())
    picture = os.path.join(work, name + "_boardpng.png")
    args = [boardpng, "-o", picture, "--window-inch", "%.12g,%.12g,%.12g,%.12g" % (x1, y1, x2 - x1, y2 - y1),
            "--dpi", "%.12g" % dpi, "--style", dump["style"]]
    if layers:
        args += ["--layers", layers]
    if dump["gradient"] == "1":
        args.append("--board-fill")
    subprocess.run(args + files, check=True, stdout=subprocess.DEVNULL)
    fill = board_fill(picture)
    vw, vh, view = drawn_mask(prefix + ".png", background_rows(dump, height), fill)
    bw, bh, drawn = drawn_mask(picture, [(0, 0, 0)] * read_png(picture)[1], fill)
    if (vw, vh) != (bw, bh):
        print("%-7s view %dx%d, boardpng %dx%d" % (name, vw, vh, bw, bh))
        return False
    in_view = sum(view)
    in_picture = sum(drawn)
    only_view = sum(1 for a, b in zip(view, drawn) if a and not b)
    only_picture = sum(1 for a, b in zip(view, drawn) if b and not a)
    union = max(1, sum(1 for a, b in zip(view, drawn) if a or b))
    share = (only_view + only_picture) / union
    ok = share <= TOLERANCE and in_view > 0
    print("%-7s %dx%d, title %r: drawn %d in the view, %d by boardpng; %d only in the view, %d only in boardpng "
          "(%.2f %% of %d) %s" % (name, vw, vh, dump.get("title", ""), in_view, in_picture, only_view, only_picture,
                                  100.0 * share, union, "ok" if ok else "DIFFERENT"))
    return ok and fitted and layers_shown


def main():
    norvane, boardpng, source, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    gerbers = os.path.join(work, "ecc83")
    os.makedirs(gerbers)
    for name in ("ecc83-pp-F_Cu.gbr", "ecc83-pp-B_Cu.gbr", "ecc83-pp-Edge_Cuts.gbr", "ecc83-pp.drl"):
        shutil.copy(os.path.join(source, "tests/formats/manufacturing/data/gerber", name), gerbers)
    # Copies: the build writes its log beside the design.
    for path in ("tests/formats/qea/data/board.qea", "tests/formats/pads/data/pcbrnd_v94.asc",
                 "tests/formats/gds/data/klayout_saved.gds"):
        shutil.copy(os.path.join(source, path), work)
    odb = os.path.join(source, "tests/formats/manufacturing/data/odb")
    shutil.copytree(os.path.join(odb, "demo"), os.path.join(work, "demo"))
    shutil.copytree(os.path.join(odb, "demo_mm"), os.path.join(work, "demo_mm"))
    shutil.copy(os.path.join(odb, "demo.tgz"), work)
    # pcb-rnd's silk layers (its "top_silk" and "bottom_silk") hold its
    # part outlines and a text and a line.
    silk = (0x10002001, 0x10002FFE)
    boards = [
        ("qea", os.path.join(work, "board.qea"), ()),
        ("pads", os.path.join(work, "pcbrnd_v94.asc"), silk),
        ("odb", os.path.join(work, "demo"), ()),
        ("odb_mm", os.path.join(work, "demo_mm"), ()),
        ("odb_tgz", os.path.join(work, "demo.tgz"), ()),
        ("gerber", gerbers, ()),
        ("gds", os.path.join(work, "klayout_saved.gds"), ()),
    ]
    failed = False
    with Session(norvane, work) as session:
        for name, board, shown in boards:
            # boardpng reads a Gerber set as its files.
            files = sorted(os.path.join(board, f) for f in os.listdir(board)) if name == "gerber" else [board]
            failed |= not compare(name, board, files, session, boardpng, work, shown)
        for line in session.stderr_findings():
            print("stderr: %s" % line)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
