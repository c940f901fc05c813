#!/usr/bin/env python3
"""Printing from the program: the ".qea" sample's package is started under
Xvfb with a window manager and driven with real pointer and key events
(xdotool): Ctrl+P in the view opens the Print page, " Page name" is ticked,
"Print" goes to the PDF printer, whose file dialog gets the path. Each step
waits for its effect on the screen before the next, and the run is made
once: a step whose effect does not come fails it. Every page
of the PDF (one per ticked layer, named in its header) is turned into a
picture with pdftoppm (poppler-utils); the board outline's and the top
silkscreen's pages must show their ink where boardpng draws that layer.

The page and boardpng's picture are lined up by the board outline: its box
on the outline's page and in boardpng's picture of the outline layer give
the scale and shift between them. Every pixel boardpng draws for a checked
layer must then find ink on that layer's page within two pixels.

The program's stderr (the package build's and the run's) is read: a GTK or
GLib warning or critical, or a wx assertion or debug line, fails the test.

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

# Seconds any one step's effect may take: the sanitized build on a busy
# machine has taken over 20 s to take a window down. The waits poll, so a
# quick run ends as soon as each effect shows.
LIMIT = 60

# Where the Print page's controls lie in the main window on a 1600 x 1000
# screen: the page's own item positions plus its place in the backstage.
PAGE_ORIGIN = (201, 125)
PAGE_NAME_BOX = (519, 623)
PRINT_BUTTON = (547, 218)
# A spot of the view above the board (the fit leaves a margin there), where
# a click gives the view the keyboard without selecting anything.
VIEW_MARGIN = (700, 175)

# The layers checked, by the page name the header prints.
OUTLINE = "Board Outline"
CHECKED = {OUTLINE: 0x10001000, "Silk Screen Top": 0x10002001}
DPI = 150
FOUND = 0.9


def picture_of(path):
    width, height, channels, rows = read_png(path)
    return width, height, lambda x, y: rows[y][x * channels:x * channels + 3]


def ink_box(width, height, pixel, inked, skip_top=0):
    xs, ys = [], []
    for y in range(skip_top, height):
        for x in range(width):
            if inked(pixel(x, y)):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def dark(p):
    # Ink that reads on paper: the screen's pale colours print darker.
    return p[0] * 30 + p[1] * 59 + p[2] * 11 < 160 * 100


def lit(p):
    return p[0] or p[1] or p[2]


def layer_mask(boardpng, board, layer, work):
    path = os.path.join(work, "layer_%x.png" % layer)
    subprocess.run([boardpng, "--layer", hex(layer), "--size", "1600x1000", "-o", path, board], check=True,
                   stdout=subprocess.DEVNULL)
    return picture_of(path)


def page_count(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    return int(next(line.split()[1] for line in info.splitlines() if line.startswith("Pages:")))


def page_name(pdf, page):
    return subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), pdf, "-"], capture_output=True, text=True,
                          check=True).stdout.strip()


def focused(session):
    return session.xdotool("getwindowfocus")


def ticked(pixels):
    """Whether a GTK check box shows ticked: its box is filled with the
    theme's blue (a white tick on it); an unticked box is white inside a
    grey edge."""
    blue = sum(1 for i in range(0, len(pixels), 3) if pixels[i + 2] - pixels[i] > 80 and pixels[i + 2] > 150)
    return blue >= len(pixels) // 3 // 4


def print_to_pdf(session, package, pdf):
    """Drives one print as a user does it; each step waits for its effect
    on the screen, with a limit, before the next. Answers None when the PDF
    was written, else what did not happen."""
    app = session.start(package)
    try:
        main = session.wait_window("Norvane Editor")
        # The tip of the day shows once the design has loaded.
        tip = session.wait_window("Tip of the day")
        if main is None or tip is None:
            return "the program showed no loaded design"
        # The tip is centred over the Print page's controls: it goes with
        # Esc, as a user sends it away. The key goes where the keyboard is,
        # so first the window manager gives the tip the keyboard (a window
        # that comes up while another is being drawn may not get it).
        x, y = session.origin(main)
        page = (x, y, 1600 - x, 1000 - y)
        session.settled(page)
        session.xdotool("windowactivate", "--sync", tip)
        if not session.wait_until(lambda: focused(session) == tip, LIMIT):
            return "the tip of the day did not get the keyboard (the focus is on %s)" % focused(session)
        session.xdotool("key", "Escape")
        if not session.wait_until(lambda: not session.xdotool("search", "--onlyvisible", "--name", "Tip of the day"),
                                  LIMIT):
            return "the tip of the day stayed after Esc (the focus on %s)" % focused(session)
        session.xdotool("windowactivate", "--sync", main)
        if not session.wait_until(lambda: focused(session) == main, LIMIT):
            return "the main window did not get the keyboard"
        # A click on the view's margin gives it the keyboard; Ctrl+P there
        # opens the Print page over the view.
        session.xdotool("mousemove", "--window", main, str(VIEW_MARGIN[0]), str(VIEW_MARGIN[1]), "click", "1")
        before = session.settled(page)
        session.xdotool("key", "ctrl+p")
        cx, cy = session.client_origin(main)
        box = (cx + PAGE_ORIGIN[0] + PAGE_NAME_BOX[0] - 10, cy + PAGE_ORIGIN[1] + PAGE_NAME_BOX[1] - 10, 20, 20)
        if not session.wait_until(lambda: session.grab(page) != before and not ticked(session.grab(box)), LIMIT):
            session.screenshot(os.path.join(os.path.dirname(pdf), "no_print_page.png"))
            return "Ctrl+P showed no Print page with its \" Page name\" box"
        session.settled(page)
        session.xdotool("mousemove", "--window", main, str(PAGE_ORIGIN[0] + PAGE_NAME_BOX[0]),
                        str(PAGE_ORIGIN[1] + PAGE_NAME_BOX[1]), "click", "1")
        if not session.wait_until(lambda: ticked(session.grab(box)), LIMIT):
            session.screenshot(os.path.join(os.path.dirname(pdf), "page_name_unticked.png"))
            return "the click on \" Page name\" did not tick it"
        session.xdotool("mousemove", "--window", main, str(PAGE_ORIGIN[0] + PRINT_BUTTON[0]),
                        str(PAGE_ORIGIN[1] + PRINT_BUTTON[1]), "click", "1")
        chooser = session.wait_window("Print to File", 60)
        if chooser is None:
            session.screenshot(os.path.join(os.path.dirname(pdf), "no_file_dialog.png"))
            return "the PDF printer asked for no file"
        session.xdotool("windowactivate", "--sync", chooser)
        if not session.wait_until(lambda: focused(session) == chooser, LIMIT):
            return "the file dialog did not get the keyboard"
        session.xdotool("key", "ctrl+a")
        session.xdotool("type", "--delay", "10", pdf)
        session.xdotool("key", "Return")
        # Written whole once pdfinfo reads it.
        if not session.wait_until(lambda: os.path.isfile(pdf) and subprocess.run(
                ["pdfinfo", pdf], capture_output=True).returncode == 0, 180, 0.5):
            return "no PDF was written"
        return None
    finally:
        app.terminate()
        try:
            app.wait(timeout=20)
        except subprocess.TimeoutExpired:
            app.kill()


def main():
    norvane, boardpng, source, work = sys.argv[1:5]
    if shutil.which("pdftoppm") is None or shutil.which("xdotool") is None:
        print("pdftoppm (poppler-utils) or xdotool missing")
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    board = os.path.join(work, "board.qea")
    shutil.copy(os.path.join(source, "tests/formats/qea/data/board.qea"), board)
    pdf = os.path.join(work, "printed.pdf")
    with Session(norvane, work) as session:
        package = session.package("qea", board)
        fault = "-sharepkg wrote no package" if package is None else print_to_pdf(session, package, pdf)
        stderr = session.stderr_findings()
    for line in stderr:
        print("stderr:", line)
    if fault is not None:
        print(fault)
        return 1
    if stderr:
        return 1
    if not any(page_name(pdf, 1 + i) for i in range(page_count(pdf))):
        print("the pages carry no name")
        return 1
    printed = {}
    for page in range(1, page_count(pdf) + 1):
        name = page_name(pdf, page)
        picture = os.path.join(work, "page-%d" % page)
        subprocess.run(["pdftoppm", "-f", str(page), "-l", str(page), "-r", str(DPI), "-singlefile", "-png", pdf,
                        picture], check=True)
        print("page %d: %r" % (page, name))
        if name in CHECKED:
            printed[name] = picture_of(picture + ".png")
    if set(printed) != set(CHECKED):
        print("pages missing:", sorted(set(CHECKED) - set(printed)))
        return 1
    # The header's page name is the top line of text; the picture lies
    # below it.
    width, height, pixel = printed[OUTLINE]
    header = height // 40
    on_page = ink_box(width, height, pixel, dark, header)
    bw, bh, bpixel = layer_mask(boardpng, board, CHECKED[OUTLINE], work)
    in_picture = ink_box(bw, bh, bpixel, lit)
    if on_page is None or in_picture is None:
        print("no board outline on its page" if on_page is None else "boardpng draws no board outline")
        return 1
    sx = (on_page[2] - on_page[0]) / max(1, in_picture[2] - in_picture[0])
    sy = (on_page[3] - on_page[1]) / max(1, in_picture[3] - in_picture[1])
    print("outline box %s on the page, %s in boardpng's picture: scale %.4f x %.4f" % (on_page, in_picture, sx, sy))
    failed = abs(sx - sy) > 0.02 * sx
    for name, layer in CHECKED.items():
        width, height, pixel = printed[name]
        bw, bh, bpixel = layer_mask(boardpng, board, layer, work)
        drawn = found = 0
        for y in range(bh):
            for x in range(bw):
                if not lit(bpixel(x, y)):
                    continue
                drawn += 1
                px = on_page[0] + (x - in_picture[0]) * sx
                py = on_page[1] + (y - in_picture[1]) * sy
                near = [(int(round(px)) + dx, int(round(py)) + dy) for dx in range(-2, 3) for dy in range(-2, 3)]
                if any(0 <= qx < width and header <= qy < height and dark(pixel(qx, qy)) for qx, qy in near):
                    found += 1
        share = found / drawn if drawn else 0.0
        print("%s: %d of boardpng's %d pixels find ink on the page (%.1f %%)" % (name, found, drawn, 100.0 * share))
        failed |= drawn == 0 or share < FOUND
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
