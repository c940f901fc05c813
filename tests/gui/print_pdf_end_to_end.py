#!/usr/bin/env python3
"""Printing from the program: the ".qea" sample's package is started under
Xvfb with a window manager and driven with real pointer and key events
(xdotool): Ctrl+P in the view opens the Print page, " Page name" is ticked,
"Print" goes to the PDF printer, whose file dialog gets the path. Every page
of the PDF (one per ticked layer, named in its header) is turned into a
picture with pdftoppm (poppler-utils); the board outline's and the top
silkscreen's pages must show their ink where boardpng draws that layer.

The page and boardpng's picture are lined up by the board outline: its box
on the outline's page and in boardpng's picture of the outline layer give
the scale and shift between them. Every pixel boardpng draws for a checked
layer must then find ink on that layer's page within two pixels.

Arguments: the norvane program, boardpng, the source folder, a scratch folder.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gui_session import Session  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "common"))
from png_read import read_png  # noqa: E402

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


def print_to_pdf(session, package, pdf):
    app = session.start(package)
    try:
        main = session.wait_window("Norvane Editor")
        # The tip of the day shows once the design has loaded.
        tip = session.wait_window("Tip of the day")
        if main is None or tip is None:
            print("the program showed no loaded design")
            return False
        # The tip is centred on the screen, over the Print page's controls:
        # it goes with Esc, as a user sends it away, once the main window's
        # first paints are through and its picture has settled.
        x, y = session.origin(main)
        page = (x, y, 1600 - x, 1000 - y)
        session.settled(page)
        # A key that comes before the tip has the keyboard goes elsewhere (a
        # slow program, as under the sanitizers): like a user, press Esc
        # again while the tip stays.
        def tip_gone():
            return not session.xdotool("search", "--onlyvisible", "--name", "Tip of the day")
        for _ in range(12):
            session.xdotool("windowactivate", "--sync", tip, "key", "Escape")
            if session.wait_until(tip_gone, 5):
                break
        else:
            print("the tip of the day stayed after Esc")
            return False
        session.xdotool("windowactivate", "--sync", main)
        session.xdotool("mousemove", "--window", main, str(VIEW_MARGIN[0]), str(VIEW_MARGIN[1]), "click", "1")
        session.settled(page)
        # Ctrl+P in the view opens the Print page over it; each click on the
        # page shows its effect before the next one.
        for key_or_item in ("ctrl+p", PAGE_NAME_BOX, PRINT_BUTTON):
            before = session.settled(page)
            if key_or_item == "ctrl+p":
                session.xdotool("key", "ctrl+p")
            else:
                session.xdotool("mousemove", "--window", main, str(PAGE_ORIGIN[0] + key_or_item[0]),
                                str(PAGE_ORIGIN[1] + key_or_item[1]), "click", "1")
            if key_or_item == PRINT_BUTTON:
                break
            if not session.wait_until(lambda: session.grab(page) != before):
                print("nothing changed on the screen after %s" % (key_or_item,))
                return False
        chooser = session.wait_window("Print to File", 60)
        if chooser is None:
            session.screenshot(os.path.join(os.path.dirname(pdf), "no_file_dialog.png"))
            print("the PDF printer asked for no file")
            return False
        session.xdotool("windowactivate", "--sync", chooser)
        session.xdotool("key", "ctrl+a")
        session.xdotool("type", "--delay", "10", pdf)
        session.xdotool("key", "Return")
        deadline = time.time() + 180
        while time.time() < deadline and not os.path.isfile(pdf):
            time.sleep(0.5)
        return os.path.isfile(pdf)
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
        # A key or click the program takes before it is ready is lost (a
        # loaded machine): the whole print is tried again with a fresh start
        # until a PDF with named pages comes.
        named = False
        for attempt in range(3):
            if os.path.exists(pdf):
                os.remove(pdf)
            if package is not None and print_to_pdf(session, package, pdf):
                named = any(page_name(pdf, 1 + i) for i in range(page_count(pdf)))
                if named:
                    break
                print("attempt %d: the pages carry no name" % attempt)
        if not named:
            print("no PDF with named pages was printed")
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
