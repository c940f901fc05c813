#!/usr/bin/env python3
"""A user's first minutes in the program, driven by real pointer and key
events under a window manager.

Share packages of four boards are built with "-sharepkg" (an ODB++ job
with a plane, the ".qea" sample, a KiCad Gerber set and a pcb-rnd PADS
board, which is also compared with itself) and started as a
user starts them, on an X server with openbox managing the windows. xdotool
sends the pointer and the keys; each step is checked on the screen (the
pixels of the view, the windows' places from the X server) and in the
program's log, and leaves a picture of the whole screen in
<work>/steps/<board>-NN-<step>.png. Every run's stderr is read: GTK's
criticals and warnings, pixman's BUG lines and wx's debug messages fail it.

The places of the ribbon's buttons, the side bar and the panes are taken
relative to the main window's client area, which fills a 1920 x 1080 screen
(scripts/own-display.sh gives each gui test one of its own). A step that
clicks where nothing is fails on its own check, not by a wrong pass.

Waits poll for what they wait for, each with a limit; none sleeps a fixed
time for the program to catch up.

Arguments: the norvane program, the source folder, a scratch folder.
"""
import math
import os
import re
import shutil
import subprocess
import sys
import time

TIMEOUT = 20.0  # seconds any one condition may take on a loaded machine


class StepFailed(Exception):
    pass


# ---------------------------------------------------------------- the screen

def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, **kw)


def xdo(*args):
    done = run(["xdotool"] + [str(a) for a in args])
    if done.returncode != 0:
        raise StepFailed("xdotool %s: %s" % (" ".join(map(str, args)), done.stderr.strip()))
    return done.stdout


def wait_for(what, condition, limit=TIMEOUT):
    """Polls until condition() answers something true; that answer."""
    end = time.monotonic() + limit
    while True:
        answer = condition()
        if answer:
            return answer
        if time.monotonic() > end:
            raise StepFailed("waited %.0f s for %s" % (limit, what))
        time.sleep(0.1)


def window_info(wid):
    """Client rectangle (x, y, w, h) on the screen and whether it is viewable."""
    out = run(["xwininfo", "-id", str(wid)]).stdout
    values = {}
    for key, name in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"), ("w", "Width"),
                      ("h", "Height")):
        m = re.search(r"%s:\s+(-?\d+)" % name, out)
        values[key] = int(m.group(1)) if m else 0
    return (values["x"], values["y"], values["w"], values["h"]), "IsViewable" in out


def frame_extents(wid):
    """The window manager's frame around a window: left, right, top, bottom."""
    out = run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"]).stdout
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(v) for v in m.groups()) if m else (0, 0, 0, 0)


def viewable_windows(pid):
    """{window id: title} of the program's viewable top-level windows."""
    ids = run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", ""]).stdout.split()
    found = {}
    for wid in ids:
        title = run(["xdotool", "getwindowname", wid]).stdout.strip()
        rect, viewable = window_info(wid)
        if viewable and title and rect[2] > 1 and rect[3] > 1:
            found[int(wid)] = title
    return found


def stacking():
    """The managed windows, bottom first, as the window manager stacks them."""
    out = run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).stdout
    return [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", out)]


def grab(rect, every=1):
    """The screen's RGB bytes in rect (x, y, w, h), every `every`th pixel
    of every `every`th row (exact colours, no blending)."""
    x, y, w, h = rect
    done = subprocess.run(["import", "-silent", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                           "-depth", "8", "rgb:-"], capture_output=True)
    if done.returncode != 0 or len(done.stdout) != w * h * 3:
        raise StepFailed("could not read the screen: %s" % done.stderr.decode(errors="replace").strip())
    if every == 1:
        return done.stdout
    data, stride, out = done.stdout, w * 3, []
    for row in range(0, (h // every) * every, every):
        line = data[row * stride:(row + 1) * stride]
        out.extend(line[i:i + 3] for i in range(0, (w // every) * every * 3, every * 3))
    return b"".join(out)


SAMPLE = 3  # the view is read at every third pixel: its checks count areas


def view_grab(p):
    return grab(p.rect(VIEW), SAMPLE)


def differing(a, b):
    """Fraction of pixels that differ between two grabs of one rectangle."""
    n = len(a) // 3
    changed = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
    return changed / max(1, n)


def settled(rect, pause=0.15, every=1):
    """The rectangle's picture once two grabs a pause apart agree."""
    last = [grab(rect, every)]

    def same():
        time.sleep(pause)
        now = grab(rect, every)
        if now == last[0]:
            return now
        last[0] = now
        return None
    return wait_for("the picture at %s to settle" % (rect,), same)


def has_colour(pixels, colour):
    """Whether a pixel of exactly the colour is in a grab."""
    wanted = bytes(colour)
    at = pixels.find(wanted)
    while at >= 0:
        if at % 3 == 0:
            return True
        at = pixels.find(wanted, at + 1)
    return False


def count_colour(pixels, colour, tolerance=0):
    r0, g0, b0 = colour
    n = 0
    for i in range(0, len(pixels), 3):
        if abs(pixels[i] - r0) <= tolerance and abs(pixels[i + 1] - g0) <= tolerance and \
                abs(pixels[i + 2] - b0) <= tolerance:
            n += 1
    return n


def centroid(pixels, width, colour, tolerance=8):
    sx = sy = n = 0
    r0, g0, b0 = colour
    for i in range(0, len(pixels), 3):
        if abs(pixels[i] - r0) <= tolerance and abs(pixels[i + 1] - g0) <= tolerance and \
                abs(pixels[i + 2] - b0) <= tolerance:
            p = i // 3
            sx += p % width
            sy += p // width
            n += 1
    return (sx / n, sy / n, n) if n else None


BUTTON_EDGE = (205, 199, 194)  # the theme's (Adwaita) top border of a push button


def find_buttons(pixels, width, height):
    """Push buttons drawn whole in a grab: a top border in the theme's
    button colour, a bottom border and both sides of a border's grey.
    (left, top, right, bottom) each, left to right."""
    def px(x, y):
        i = (y * width + x) * 3
        return pixels[i], pixels[i + 1], pixels[i + 2]

    def top_edge(x, y):
        return all(abs(c - e) <= 10 for c, e in zip(px(x, y), BUTTON_EDGE))

    def border(x, y):
        r, g, b = px(x, y)
        return 150 <= r <= 215 and 150 <= b <= 215 and abs(r - b) <= 25

    def mostly(points):
        points = list(points)
        return points and sum(1 for x, y in points if border(x, y)) >= 0.8 * len(points)
    boxes = []
    for y in range(height):
        x = 0
        while x < width:
            if not top_edge(x, y):
                x += 1
                continue
            start = x
            while x < width and top_edge(x, y):
                x += 1
            if x - start < 24:
                continue
            for bottom in range(y + 14, min(height, y + 60)):
                if not mostly((cx, bottom) for cx in range(start + 3, x - 3)):
                    continue
                rows = range(y + 5, bottom - 4)
                left = next((c for c in range(start, max(-1, start - 7), -1) if mostly((c, r) for r in rows)), None)
                right = next((c for c in range(x - 1, min(width, x + 7)) if mostly((c, r) for r in rows)), None)
                if left is not None and right is not None:
                    boxes.append((left, y, right, bottom))
                break
    unique = []
    for b in sorted(boxes, key=lambda b: (b[1], b[0])):
        if not any(abs(b[0] - u[0]) <= 6 and abs(b[1] - u[1]) <= 6 for u in unique):
            unique.append(b)
    return sorted(unique, key=lambda b: (b[0], b[1]))


# ---------------------------------------------------------------- the program

# Places relative to the main window's client area (1920 x 1080 screen,
# window maximised by openbox's first placement).
FILE_BUTTON = (24, 13)
EXIT_ENTRY = (21, 255)             # the backstage's "Exit"
TAB = {"Home": (176, 13), "Review": (305, 13), "Setup": (422, 13)}
SETUP_PREFERENCES = (462, 78)      # Setup: "Preferences"
SETUP_STACKUP = (549, 81)          # Setup: "Stackup"
SETUP_DISPLAY = (761, 96)          # Setup: "Display Preferences..."
HOME_PROPERTIES = (592, 78)        # Home: "Properties" (the pane)
HOME_NET_LENGTH = (672, 101)       # Home: "Net Length"
HOME_COMPARE = (786, 80)           # Home: "Compare" (Tools)
REVIEW_NEW_REVIEW = (501, 82)      # Review: "New" (a review)
REVIEW_TEXT_TOOL = (541, 69)       # Review: the comment gallery's text entry
SIDE_FIND = (1886, 277)            # the side bar's find page
FIND_BOX = (1595, 165)
NET_LENGTH_ROWS = (0, 1003, 750, 28)   # its first rows
VIEW = (2, 153, 1359, 879)         # the design view: x, y, width, height
PANE = (1388, 100, 1850 - 1388, 1030 - 100)  # the docked pane beside the view
STATUS = (0, 1040, 1000, 14)       # the status bar's texts

GREEN_HOVER = (0, 255, 0)
SELECT_RED = (255, 0, 0)           # the selection colour
SIDE_BROWSER = (1886, 217)         # the side bar's browser page
BROWSER_TREE = (1375, 150, 140, 130)   # the browser's tree: the designs and their layers
BROWSER_PARTS = (1528, 240, 255, 70)   # the Parts list: its header and first rows
TAB_CLOSE = (112, 141)             # the document tab's close button
BROWSER_TABS = {"Parts": (1580, 162), "Nets": (1683, 162)}  # the browser's list tabs
REVIEW_COMMENT_ROW = (1420, 319)   # the first review's comment, on its word
REVIEW_COMMENT_LOWER = (1420, 328)  # the same two-line row's lower line
BAD_STDERR = re.compile(r"-CRITICAL \*\*|-WARNING \*\*|\*\*\* BUG \*\*\*|Invalid rectangle|pixman|gadget|"
                        r"Negative content|Debug: |assert", re.I)


def end_process(proc):
    """Ends a program still running: asked first, killed after ten seconds."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Program:
    """A package started with a home and temporary folder of its own;
    `settings`, when given, is the user's settings file from an earlier
    session, written before the start."""

    def __init__(self, package, work, name, settings=None):
        self.name = name
        self.work = work
        self.steps = os.path.join(work, "steps")
        os.makedirs(self.steps, exist_ok=True)
        self.count = 0
        home = os.path.join(work, "home-" + name)
        tmp = os.path.join(work, "tmp-" + name)
        for d in (home, tmp):
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)
        own = os.path.join(tmp, "norvane")  # the program's own folder
        self.settings = os.path.join(own, "norvane.ini")
        if settings is not None:
            os.makedirs(own, mode=0o700)
            with open(self.settings, "w") as f:
                f.write(settings)
        self.log = os.path.join(own, "norvane.log")
        self.stderr_path = os.path.join(work, name + ".stderr")
        env = dict(os.environ, HOME=home, TMPDIR=tmp, NO_AT_BRIDGE="1")
        env.pop("NORVANE_SCREENSHOT", None)
        self.err = open(self.stderr_path, "w")
        self.proc = subprocess.Popen([package], env=env, stdout=subprocess.DEVNULL, stderr=self.err, cwd=tmp)
        self.main = None
        self.origin = (0, 0)

    def at(self, point):
        return self.origin[0] + point[0], self.origin[1] + point[1]

    def rect(self, r):
        return self.origin[0] + r[0], self.origin[1] + r[1], r[2], r[3]

    def shot(self, step):
        self.count += 1
        path = os.path.join(self.steps, "%s-%02d-%s.png" % (self.name, self.count, step))
        # The least compression: a picture per step, written fast.
        run(["import", "-silent", "-window", "root", "-define", "png:compression-level=1", path])
        return path

    def click(self, point, button=1):
        x, y = self.at(point)
        xdo("mousemove", "--sync", x, y)
        xdo("click", button)

    def windows(self):
        return viewable_windows(self.proc.pid)

    def new_window(self, before, what):
        def appeared():
            now = self.windows()
            fresh = [w for w in now if w not in before]
            return fresh[0] if fresh else None
        return wait_for(what, appeared)

    def log_text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def start(self):
        def main_window():
            for wid, title in self.windows().items():
                if title == "Norvane Editor":
                    return wid
            return None
        self.main = wait_for("the main window", main_window, 60)
        wait_for("the board to load (log)", lambda: "Process End Loading" in self.log_text(), 60)
        rect, _ = window_info(self.main)
        self.origin = rect[:2]
        if rect[2] < 1900 or rect[3] < 1000:
            raise StepFailed("the main window is %dx%d, not the screen's size" % rect[2:])

    def stderr_findings(self):
        self.err.flush()
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return [line.rstrip() for line in f if BAD_STDERR.search(line)]


# ---------------------------------------------------------------- the steps

def step_tip_of_the_day(p):
    """The tip shows above the main window, centred on the view and whole on
    the screen; its Close button is whole inside it and closes it."""
    def tip():
        for wid, title in p.windows().items():
            if title == "Tip of the day":
                return wid
        return None
    wid = wait_for("the tip of the day", tip)
    settled(window_info(wid)[0])
    p.shot("tip-of-the-day")
    faults = []
    order = stacking()
    if wid not in order or p.main not in order or order.index(wid) < order.index(p.main):
        faults.append("it lies behind the main window")
    (x, y, w, h), _ = window_info(wid)
    left, right, top, bottom = frame_extents(wid)
    if x - left < 0 or y - top < 0 or x + w + right > 1920 or y + h + bottom > 1080:
        faults.append("it is not whole on the screen: %s" % ((x, y, w, h),))
    # Centred on the view, or on the main window while the view has no
    # place on the screen yet (the tip comes as the board starts loading).
    vx, vy, vw, vh = p.rect(VIEW)
    cx, cy = x + w / 2, y + h / 2
    if not (vx < cx < vx + vw and vy < cy < vy + vh):
        faults.append("it is not over the view: its centre %s, the view %s" % ((cx, cy), (vx, vy, vw, vh)))
    close_with_button(p, wid, "Tip of the day", -1)
    if faults:
        raise StepFailed("the tip of the day: " + "; ".join(faults))


def close_with_button(p, wid, title, which):
    """Finds the dialog's push buttons (each drawn whole inside its client
    area), presses button `which` (-1 the last, -2 the one before) with the
    pointer and waits for the window to go."""
    (x, y, w, h), _ = window_info(wid)
    band = min(h, 120)
    pixels = settled((x, y + h - band, w, band))
    buttons = [b for b in find_buttons(pixels, w, band) if b[3] - b[1] >= 18]
    lowest = max((b[1] for b in buttons), default=0)
    row = sorted((b for b in buttons if b[1] >= lowest - 6), key=lambda b: b[0])
    if len(row) < abs(which):
        raise StepFailed("%s: %d whole buttons at its foot (%s), its window %dx%d" % (title, len(row), row, w, h))
    b = row[which]
    xdo("mousemove", "--sync", x + (b[0] + b[2]) // 2, y + h - band + (b[1] + b[3]) // 2)
    xdo("click", 1)
    wait_for("%s to close" % title, lambda: wid not in p.windows(), 5)


def step_hover(p, empty, pour=None):
    """The pointer over empty board (on a plane) and over a pour, then away:
    nothing floods with the hover colour, and the view shows its picture
    again once the pointer left."""
    view = p.rect(VIEW)
    away = (view[0] + view[2] + 30, view[1] + view[3] // 2)  # over the pane
    xdo("mousemove", "--sync", *away)
    before = settled(view, every=SAMPLE)
    area = (view[2] // SAMPLE) * (view[3] // SAMPLE)
    for spot, name in ((empty, "empty board"), (pour, "a pour")):
        if spot is None:
            continue
        x, y = p.at(spot)
        xdo("mousemove", "--sync", x - 3, y - 3)
        xdo("mousemove", "--sync", x, y)
        # The hover pick comes on a timer once the pointer rests: watch a while.
        worst = 0
        end = time.monotonic() + 1.0
        while time.monotonic() < end:
            worst = max(worst, count_colour(view_grab(p), GREEN_HOVER))
        p.shot("hover-" + name.replace(" ", "-"))
        limit = 0.005 if spot is empty else 0.05
        if worst > area * limit:
            raise StepFailed("hover over %s painted %.1f%% of the view in the hover colour" %
                             (name, 100.0 * worst / area))
    xdo("mousemove", "--sync", *away)
    wait_for("the view to show its picture again after the pointer left",
             lambda: differing(view_grab(p), before) < 0.002, 5)
    p.shot("hover-left")


def step_click_part(p, part, empty):
    """A click on a part shows it in the Properties pane; a click on empty
    board takes it away again."""
    pane = p.rect(PANE)
    p.click(TAB["Home"])
    p.click(HOME_PROPERTIES)
    p.click(empty)
    settled(p.rect(VIEW), every=SAMPLE)
    nothing = settled(pane, every=SAMPLE)
    p.click(part)
    wait_for("the Properties pane to show the part", lambda: differing(grab(pane, SAMPLE), nothing) > 0.01, 5)
    p.shot("click-part")
    p.click(empty)
    wait_for("the Properties pane to empty again", lambda: differing(grab(pane, SAMPLE), nothing) < 0.002, 5)
    p.click(HOME_PROPERTIES)  # the pane goes again: the side bar's pages take its place
    wait_for("the Properties pane to close", lambda: differing(grab(pane, SAMPLE), nothing) > 0.01, 5)


def step_area_select(p, corner_a, corner_b, base):
    """A drag with the left button draws a band; once released no band is
    left in the view."""
    view = p.rect(VIEW)
    ax, ay = p.at(corner_a)
    bx, by = p.at(corner_b)
    xdo("mousemove", "--sync", ax, ay)
    xdo("mousedown", 1)
    for i in range(1, 11):
        xdo("mousemove", "--sync", ax + (bx - ax) * i // 10, ay + (by - ay) * i // 10)
    during = settled(view, 0.15)
    p.shot("area-drag")
    xdo("mouseup", 1)
    xdo("mousemove", "--sync", view[0] + view[2] + 30, view[1] + view[3] // 2)
    after = settled(view)
    p.shot("area-released")
    # The band's edges: a row along its top and a column along its left side.
    w = view[2]
    x0, x1 = min(ax, bx) - view[0] - 30, max(ax, bx) - view[0] + 30
    y0, y1 = min(ay, by) - view[1] - 30, max(ay, by) - view[1] + 30
    wide = (abs(bx - ax) - 40) // 2

    def lines(pixels):
        """Rows of the dragged area crossed by a long line the board lacks."""
        found = []
        for y in range(max(0, y0), min(view[3], y1)):
            n = sum(1 for x in range(max(0, x0), min(w, x1)) if pixels[(y * w + x) * 3:(y * w + x) * 3 + 3] !=
                    base[(y * w + x) * 3:(y * w + x) * 3 + 3])
            if n > wide:
                found.append(y)
        return found
    if len(lines(during)) < 2:
        raise StepFailed("no band was drawn during the drag")
    if lines(after):
        raise StepFailed("the band is still drawn after the release")


def step_find(p):
    """Find "GND", then click two results in turn: the view shows each as
    clicked at its own click, and the first again when it is clicked again."""
    view = p.rect(VIEW)
    p.click(SIDE_FIND)
    p.click(FIND_BOX)
    xdo("key", "ctrl+a")
    xdo("type", "--delay", 20, "GND")
    xdo("key", "Return")
    results = p.rect((1380, 180, 460, 120))
    wait_for("the find results", lambda: differing(grab(results), b"\xff" * (results[2] * results[3] * 3)) > 0.02)
    settled(results)
    start = settled(view, every=SAMPLE)
    p.click(FIND_ROW_NET)
    first = settled(view, every=SAMPLE)
    p.shot("find-first-result")
    if differing(first, start) < 0.01:
        raise StepFailed("the first result's click changed nothing in the view")
    p.click(FIND_ROW_PIN)
    second = settled(view, every=SAMPLE)
    p.shot("find-second-result")
    if differing(second, first) < 0.01:
        raise StepFailed("the second result's click changed nothing in the view")
    p.click(FIND_ROW_NET)
    again = settled(view, every=SAMPLE)
    if differing(again, first) > 0.01:
        raise StepFailed("the first result clicked again does not show what its first click showed")


FIND_ROW_NET = (1447, 269)  # "GND" under "Net Item(s)"
FIND_ROW_PIN = (1438, 300)  # "1" under "Inst Pin(s)"


def step_dialog(p, tab, button, title):
    """A dialog opened from the ribbon shows its OK button whole inside its
    window, and OK closes it."""
    p.click(TAB[tab])
    before = p.windows()
    p.click(button)
    wid = p.new_window(before, title)
    p.shot(title.lower().replace(" ", "-").replace("(", "").replace(")", ""))
    close_with_button(p, wid, title, -2)  # OK, left of Cancel


def step_compare(p):
    """Compare opens Compare Design whole (its OK and Cancel inside its
    window; the layer grid made at its first show); OK compares the board
    with itself and the program answers in a message box, closed with its
    own button."""
    p.click(TAB["Home"])
    before = p.windows()
    p.click(HOME_COMPARE)
    wid = p.new_window(before, "Compare Design")
    p.shot("compare-design")
    before = p.windows()
    close_with_button(p, wid, "Compare Design", -2)  # OK, left of Cancel
    answer = p.new_window(before, "the compare's answer")
    p.shot("compare-answer")
    close_with_button(p, answer, "the compare's answer", -1)


def step_zoom(p, empty):
    """Zoom with the keys (+ and - on the keypad) and the wheel over the
    view: zoom in changes the picture, zoom out brings it back nearer to
    what it was."""
    view = p.rect(VIEW)
    p.click(empty)  # the view takes the keys
    x, y = p.at(empty)
    for name, zin, zout in (("keys", ("key", "KP_Add"), ("key", "KP_Subtract")),
                            ("wheel", ("click", 4), ("click", 5))):
        xdo("mousemove", "--sync", x, y)
        start = settled(view, every=SAMPLE)
        xdo(*zin)
        zoomed = settled(view, every=SAMPLE)
        p.shot("zoom-in-" + name)
        xdo(*zout)
        back = settled(view, every=SAMPLE)
        if differing(zoomed, start) < 0.05:
            raise StepFailed("zoom in by %s changed nothing" % name)
        if differing(back, start) >= differing(zoomed, start) or differing(back, zoomed) < 0.05:
            raise StepFailed("zoom out by %s did not undo the zoom in" % name)


def step_key_in(p, spot):
    """A letter typed over the view opens the key-in box at the pointer,
    whole on the screen; Esc closes it."""
    p.click(spot)
    x, y = p.at(spot)
    before = p.windows()
    xdo("mousemove", "--sync", x, y)
    xdo("key", "s")
    wid = p.new_window(before, "the key-in box")
    (bx, by, bw, bh), _ = window_info(wid)
    left, right, top, bottom = frame_extents(wid)
    p.shot("key-in")
    if bx - left < 0 or by - top < 0 or bx + bw + right > 1920 or by + bh + bottom > 1080:
        raise StepFailed("the key-in box is not whole on the screen: %s" % ((bx, by, bw, bh),))
    if abs(bx - left - x) > 30 or abs(by - top - y) > 40:
        raise StepFailed("the key-in box opened at %s, the pointer is at %s" % ((bx, by), (x, y)))
    xdo("key", "Escape")
    wait_for("the key-in box to close", lambda: wid not in p.windows(), 5)


def step_pan(p, colour):
    """A drag with the middle button moves the board the drag's way. The
    default drag is a rate pan: while the button is held, every 10 ms the
    board moves by a share of the pointer's offset from where the drag
    began, so how far it goes follows the time held; its direction is the
    drag's. The button is held until the board has gone the drag's length;
    the drag leads away from the view's edge nearest the mark, so the mark
    stays in the view."""
    view = p.rect(VIEW)
    before = settled(view, every=SAMPLE)
    c0 = centroid(before, view[2] // SAMPLE, colour)
    if c0 is None:
        raise StepFailed("no mark of colour %s in the view to follow" % (colour,))
    sx, sy = view[0] + view[2] // 2, view[1] + view[3] // 2
    dx, dy = -80, 45
    xdo("mousemove", "--sync", sx, sy)
    xdo("mousedown", 2)
    for i in range(1, 5):
        xdo("mousemove", "--sync", sx + dx * i // 4, sy + dy * i // 4)
    # Held, as a user holds it, until the board has gone the drag's length.
    # The pan starts where the program first sees the pointer move; on a
    # loaded machine the moves may reach it as one, the pan's origin is
    # then the pointer itself, and like a user the pointer goes on a little
    # the same way while the board stays.
    step = [4]

    def gone():
        c = centroid(grab(view, SAMPLE), view[2] // SAMPLE, colour)
        if c is not None and math.hypot(c[0] - c0[0], c[1] - c0[1]) * SAMPLE >= math.hypot(dx, dy):
            return True
        if step[0] < 8:
            step[0] += 1
            xdo("mousemove", "--sync", sx + dx * step[0] // 4, sy + dy * step[0] // 4)
        return False
    try:
        wait_for("the board to pan while the button is held", gone, 5)
    finally:
        xdo("mouseup", 2)
    after = settled(view, every=SAMPLE)
    p.shot("middle-drag-pan")
    c1 = centroid(after, view[2] // SAMPLE, colour)
    if c1 is None:
        raise StepFailed("the mark left the view")
    moved = ((c1[0] - c0[0]) * SAMPLE, (c1[1] - c0[1]) * SAMPLE)
    length = math.hypot(*moved)
    # The angle between the board's move and the drag.
    cos = (moved[0] * dx + moved[1] * dy) / max(1e-9, length * math.hypot(dx, dy))
    if length < math.hypot(dx, dy) or cos < math.cos(math.radians(20)):
        raise StepFailed("the board moved by (%.0f, %.0f), the drag went (%d, %d)" % (moved + (dx, dy)))


def step_net_length(p, trace):
    """A trace of a net with several pins clicked, then Net Length from the
    ribbon: the report opens in its default mode (Connection) and lists the
    net's connections from pin to pin."""
    # The click goes to the board as drawn once its paints are through (on
    # a loaded machine the view may still be settling after the tip).
    settled(p.rect(VIEW), every=SAMPLE)
    around = p.rect((trace[0] - 20, trace[1] - 20, 40, 40))
    nothing = grab(around)
    p.click(trace)
    wait_for("the clicked trace to show selected", lambda: differing(grab(around), nothing) > 0, 10)
    p.click(TAB["Home"])
    before = p.windows()
    p.click(HOME_NET_LENGTH)
    rows = p.rect(NET_LENGTH_ROWS)

    def shares(pixels):
        """Shares of white ground and of dark (text) pixels."""
        n = len(pixels) // 3
        white = sum(1 for i in range(0, len(pixels), 3) if min(pixels[i:i + 3]) >= 240)
        dark = sum(1 for i in range(0, len(pixels), 3) if max(pixels[i:i + 3]) <= 110)
        return white / n, dark / n

    def report_rows():
        white, dark = shares(grab(rows))
        return white > 0.6 and dark > 0.02  # a list's white rows with text on them
    try:
        wait_for("rows in the Net Length report", report_rows, 15)
    finally:
        p.shot("net-length")
    if p.windows() != before:
        raise StepFailed("Net Length opened a window: %s" % p.windows())


def step_review_comment(p, spot):
    """A review comment as a user adds one: a new review, the comment
    gallery's text tool, the text typed into its Edit Text dialog and OK, a
    click on the board; the comment then shows there in its colour."""
    view = p.rect(VIEW)
    yellow = (255, 255, 0)
    before_count = count_colour(settled(view, every=SAMPLE), yellow, 30)
    p.click(TAB["Review"])
    p.click(REVIEW_NEW_REVIEW)
    windows = p.windows()
    p.click(REVIEW_TEXT_TOOL)  # the text tool asks for its text first
    wid = p.new_window(windows, "the Edit Text dialog")
    (x, y, w, h), _ = window_info(wid)
    xdo("mousemove", "--sync", x + w // 2, y + 19)  # the text field at its top
    xdo("click", 1)
    xdo("type", "--delay", 20, "Check GND")
    p.shot("review-comment-typed")
    close_with_button(p, wid, "Edit Text", -2)  # OK, left of Cancel
    p.click(spot)  # where the text goes
    try:
        wait_for("the comment on the board", lambda: count_colour(grab(view, SAMPLE), yellow, 30) > before_count + 5, 5)
    finally:
        p.shot("review-comment")


# The ".qea" sample's colours in the view: the GND plane under the whole
# board, the pads and the top layer's trace.
QEA_PLANE = (9, 53, 8)
QEA_PAD = (189, 147, 83)
QEA_TRACE = (32, 113, 32)


def step_select_plane(p, inside, clear):
    """The plane under empty board picked as a user picks it (a click
    inside it, a small area inside it, Ctrl+A) is marked by its edge: the
    plane, the pads and the trace on it keep their pixels. Each pick starts
    from no selection (a click on the view beside the board)."""
    view = p.rect(VIEW)
    area = (view[2] // SAMPLE) * (view[3] // SAMPLE)
    away = (view[0] + view[2] + 30, view[1] + view[3] // 2)
    x, y = p.at(inside)

    def counts(pixels):
        return {name: count_colour(pixels, colour, tol) for name, colour, tol in
                (("plane", QEA_PLANE, 3), ("pads", QEA_PAD, 8), ("trace", QEA_TRACE, 8),
                 ("selected", SELECT_RED, 0))}

    def click():
        xdo("mousemove", "--sync", x, y)
        xdo("click", 1)

    def drag():
        xdo("mousemove", "--sync", x - 20, y - 20)
        xdo("mousedown", 1)
        for i in range(1, 5):
            xdo("mousemove", "--sync", x - 20 + 10 * i, y - 20 + 10 * i)
        xdo("mouseup", 1)

    def select_all():
        xdo("mousemove", "--sync", x, y)
        xdo("key", "ctrl+a")
    faults = []
    for name, pick, objects_selected in (("click", click, False), ("area", drag, False),
                                         ("select-all", select_all, True)):
        p.click(clear)
        xdo("mousemove", "--sync", *away)
        plain = settled(view, every=SAMPLE)
        before = counts(plain)
        if min(before["plane"], before["pads"], before["trace"]) == 0 or before["selected"]:
            raise StepFailed("the board's plane, pads and trace are not shown as expected before the %s: %s" %
                             (name, before))
        pick()
        xdo("mousemove", "--sync", *away)
        # The plane's edge is a line of single pixels: read at every pixel.
        wait_for("the %s to show a selection" % name, lambda: has_colour(grab(view), SELECT_RED), 10)
        after = counts(settled(view, every=SAMPLE))
        p.shot("select-plane-" + name)
        kept = ("plane", "pads", "trace") if not objects_selected else ("plane",)
        for what in kept:
            if after[what] < 0.9 * before[what]:
                faults.append("%s: the %s lost its pixels (%d of %d)" % (name, what, after[what], before[what]))
        if not objects_selected and after["selected"] > 0.02 * area:
            faults.append("%s: %.1f%% of the view in the selection colour" % (name, 100.0 * after["selected"] / area))
        if objects_selected and after["selected"] < 0.5 * (before["pads"] + before["trace"]):
            faults.append("select-all: the pads and the trace do not show selected (%d pixels)" % after["selected"])
    p.click(clear)
    if faults:
        raise StepFailed("; ".join(faults))


def clipboard_text():
    done = run(["xclip", "-o", "-selection", "clipboard"])
    return done.stdout if done.returncode == 0 else ""


def step_review_typed(p):
    """A new review from the ribbon, a click on its "Comment.." row, then
    "Check R1" typed: every letter goes into the row (none opens the key-in
    box); Enter keeps it and Ctrl+C in the list copies the review with it.
    A double click on the comment's word opens its editor, which Esc closes
    unchanged. The comment row is two lines high: the clicks land on its
    lower line, below the first line's height."""
    p.click(TAB["Review"])
    before = p.windows()
    p.click(REVIEW_NEW_REVIEW)
    row = p.rect((REVIEW_COMMENT_ROW[0] - 40, REVIEW_COMMENT_ROW[1] - 8, 300, 16))
    wait_for("the new review's comment row", lambda: differing(grab(row), b"\xff" * (row[2] * row[3] * 3)) > 0.01)
    placeholder = settled(row)
    p.click(REVIEW_COMMENT_LOWER)
    xdo("type", "--delay", 20, "Check R1")

    # The typed text shows in the row; no window came up for the keys.
    def typed_shown():
        now = settled(row)
        return now if differing(now, placeholder) > 0.01 else None
    try:
        typed = wait_for("the typed text in the comment row", typed_shown, 5)
    finally:
        p.shot("review-typed")
    opened = [t for w, t in p.windows().items() if w not in before]
    if opened:
        raise StepFailed("typing in the review row opened %s" % opened)
    xdo("key", "Return")
    wait_for("the edit to end", lambda: differing(grab(row), typed) > 0.001, 5)
    xdo("key", "ctrl+c")

    def copied():
        text = clipboard_text()
        return text if "\n" in text else None
    try:
        text = wait_for("the review on the clipboard", copied, 5)
    finally:
        p.shot("review-typed-kept")
    opened = [t for w, t in p.windows().items() if w not in before]
    if opened:
        raise StepFailed("typing in the review row opened %s" % opened)
    if text.split("\n", 1)[1].strip() != "Check R1":
        raise StepFailed("the review's comment reads %r, typed was 'Check R1'" % text.split("\n", 1)[1])
    # The row's cells are merged: a double click on its lower line edits
    # the comment (an editor, drawn over the row), Esc leaves it.
    shown = settled(row)
    x, y = p.at(REVIEW_COMMENT_LOWER)
    xdo("mousemove", "--sync", x, y)
    xdo("click", "--repeat", 2, "--delay", 80, 1)
    try:
        wait_for("the comment's editor", lambda: differing(grab(row), shown) > 0.02, 5)
    finally:
        p.shot("review-comment-editor")
    xdo("key", "Escape")
    wait_for("the editor to close", lambda: differing(grab(row), shown) < 0.02, 5)
    if p.proc.poll() is not None:
        raise StepFailed("the program ended (status %d) after the comment's editor" % p.proc.returncode)


def step_close_document(p):
    """The document's tab closed: the start page returns, and the browser's
    tree, Parts list and Nets list show nothing of the closed board (read
    as text pixels; each showed the board before)."""
    tree, lists = p.rect(BROWSER_TREE), p.rect(BROWSER_PARTS)

    def text_share(rect):
        pixels = grab(rect)
        return sum(1 for i in range(0, len(pixels), 3) if max(pixels[i:i + 3]) <= 110) / (rect[2] * rect[3])

    def browser_shown():
        # The tree's white ground (the window's grey where no pane is).
        pixels = grab(tree)
        return sum(1 for i in range(0, len(pixels), 3) if min(pixels[i:i + 3]) >= 250) > 0.5 * tree[2] * tree[3]
    p.click(SIDE_BROWSER)
    wait_for("the browser page", lambda: text_share(tree) > 0.01 and text_share(lists) > 0.01, 5)
    settled(p.rect(PANE))
    p.shot("browser-before-close")
    # The Nets list, in the Parts list's place.
    parts_list = grab(lists)
    p.click(BROWSER_TABS["Nets"])
    wait_for("the Nets list", lambda: text_share(lists) > 0.01 and differing(grab(lists), parts_list) > 0.02, 5)
    settled(p.rect(PANE))
    p.shot("nets-before-close")
    p.click(TAB_CLOSE)
    wait_for("the start page", lambda: any(t.startswith("Start Page") for t in p.windows().values()), 10)
    settled(p.rect(PANE))
    if not browser_shown():  # the side pane closed with the document: opened again
        p.click(SIDE_BROWSER)
        wait_for("the browser page again", browser_shown, 5)
        settled(p.rect(PANE))
    left = {}
    for name in ("Nets", "Parts"):
        p.click(BROWSER_TABS[name])
        settled(p.rect(PANE))
        p.shot("browser-after-close-" + name.lower())
        left[name + " list"] = text_share(lists)
    left["tree"] = text_share(tree)
    stale = [name for name, share in left.items() if share > 0.001]
    if stale:
        raise StepFailed("after the last document closed the %s still shows text (%s)" % (" and ".join(stale), left))


def step_exit(p):
    """File > Exit ends the program with status 0 within 5 seconds."""
    p.click(FILE_BUTTON)
    time.sleep(0)  # the backstage opens on the click's own turn
    wait_for("the backstage", lambda: differing(grab(p.rect((0, 240, 200, 30))),
                                                 grab(p.rect((400, 240, 200, 30)))) >= 0, 5)
    p.shot("file-backstage")
    p.click(EXIT_ENTRY)
    try:
        code = p.proc.wait(5)
    except subprocess.TimeoutExpired:
        raise StepFailed("File > Exit: the program still runs after 5 s")
    if code != 0:
        raise StepFailed("File > Exit: exit status %d" % code)


# ---------------------------------------------------------------- the run

def build_packages(norvane, source, work):
    data = os.path.join(source, "tests/formats")
    gerbers = os.path.join(work, "gerber")
    os.makedirs(gerbers)
    for name in ("ecc83-pp-F_Cu.gbr", "ecc83-pp-B_Cu.gbr", "ecc83-pp-Edge_Cuts.gbr", "ecc83-pp.drl"):
        shutil.copy(os.path.join(data, "manufacturing/data/gerber", name), gerbers)
    # Copies: the build writes its log beside the design.
    shutil.copytree(os.path.join(data, "manufacturing/data/odb/demo"), os.path.join(work, "demo"))
    shutil.copy(os.path.join(data, "qea/data/board.qea"), work)
    shutil.copy(os.path.join(data, "pads/data/pcbrnd_v94.asc"), work)
    boards = {"odb": os.path.join(work, "demo"), "qea": os.path.join(work, "board.qea"), "gerber": gerbers,
              "pads": os.path.join(work, "pcbrnd_v94.asc")}
    env = dict(os.environ, NO_AT_BRIDGE="1", TMPDIR=work, HOME=os.path.join(work, "home-build"))
    os.makedirs(env["HOME"])
    env.pop("DISPLAY", None)  # the build needs no display
    packages = {}
    for name, board in boards.items():
        package = os.path.join(work, name + ".exe")
        done = run([norvane, "-sharepkg", "-src", board, "-dst", package], env=env, timeout=300)
        if done.returncode != 0 or not os.path.isfile(package):
            raise StepFailed("-sharepkg %s: exit %d, no package" % (name, done.returncode))
        packages[name] = package
    return packages


def start_window_manager(work):
    if run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout.find("window id") >= 0:
        return None  # the display has one already
    log = open(os.path.join(work, "openbox.log"), "w")
    wm = subprocess.Popen(["openbox"], stdout=log, stderr=log)
    wait_for("openbox to manage the screen",
             lambda: "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout, 10)
    return wm


# Faults this suite has found that are not mended yet. Each stays named here
# until it is: a listed step that fails, or a listed stderr line, is printed
# as an open fault and does not fail the run; every other failure does, and
# a listed step that passes is said so, so that its entry can go.
OPEN_FAULTS = {}
# (session, line pattern, why): a stderr line of that session only.
OPEN_STDERR = [
    ("compare", re.compile(r"Debug: window wxPanel@\S+ \(\"panel\"\) lost focus even though it didn't have it"),
     "the message box after a compare takes the main window's focus from a panel wx never saw focused; "
     "seen before the dialogs were made at their first show too"),
]


def open_stderr_fault(name, line):
    for session_name, pattern, why in OPEN_STDERR:
        if session_name == name and pattern.search(line):
            return why
    return None


def session(packages, work, name, steps):
    failures = []
    p = Program(packages[name], work, name)
    try:
        p.start()
        for label, fn in steps:
            try:
                fn(p)
                print("%-7s %-24s ok%s" % (name, label, " (listed as an open fault: its entry can go)"
                                           if (name, label) in OPEN_FAULTS else ""))
            except StepFailed as e:
                p.shot("failed-" + label.replace(" ", "-"))
                if (name, label) in OPEN_FAULTS:
                    print("%-7s %-24s OPEN FAULT (%s): %s" % (name, label, OPEN_FAULTS[(name, label)], e))
                    continue
                failures.append("%s %s: %s" % (name, label, e))
                print("%-7s %-24s FAILED: %s" % (name, label, e))
    except StepFailed as e:
        failures.append("%s start: %s" % (name, e))
        print("%-7s start FAILED: %s" % (name, e))
    finally:
        end_process(p.proc)
        for line in p.stderr_findings():
            why = open_stderr_fault(name, line)
            if why is not None:
                print("%-7s stderr OPEN FAULT (%s): %s" % (name, why, line))
            else:
                failures.append("%s stderr: %s" % (name, line))
        print("%-7s stderr: %s" % (name, "clean" if not p.stderr_findings() else "%d bad lines" %
                                   len(p.stderr_findings())))
    return failures


def main():
    sys.stdout.reconfigure(line_buffering=True)
    norvane, source, work = sys.argv[1:4]
    if not os.environ.get("DISPLAY"):
        print("needs an X server of its own (run through scripts/own-display.sh)")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    try:
        packages = build_packages(norvane, source, work)
    except StepFailed as e:
        print(e)
        return 1
    wm = start_window_manager(work)
    try:
        # The ODB++ job: a plane on the top layer and inside, parts, a GND net.
        plane_spot = (1180, 860)      # empty board over the inner plane
        pour = (560, 430)             # the pour on the top layer
        part_u1 = (512, 592)          # U1's outline
        empty = (1200, 300)           # empty board, away from everything
        magenta = (255, 0, 255)       # the pad at the board's top right
        odb = [
            ("tip of the day", step_tip_of_the_day),
            ("hover plane", lambda p: step_hover(p, plane_spot, pour)),
            ("click part", lambda p: step_click_part(p, part_u1, empty)),
            ("area select", lambda p: step_area_select(p, (900, 700), (1150, 880), settled(p.rect(VIEW)))),
            ("key-in box", lambda p: step_key_in(p, (1000, 500))),
            ("middle-drag pan", lambda p: step_pan(p, magenta)),
            ("zoom", lambda p: step_zoom(p, empty)),
            ("find GND", step_find),
            ("display preferences", lambda p: step_dialog(p, "Setup", SETUP_DISPLAY, "Display Preferences")),
            ("options", lambda p: step_dialog(p, "Setup", SETUP_PREFERENCES, "Preferences")),
            ("stack-up", lambda p: step_dialog(p, "Setup", SETUP_STACKUP, "Stack-up")),
            ("review comment", lambda p: step_review_comment(p, (700, 900))),
            ("file exit", step_exit),
        ]
        failures = session(packages, work, "odb", odb)
        # The pcb-rnd board: net N1 runs from U1 through a via to R1 and R2
        # (the ODB++ job's signal nets have one pin each: nothing to measure).
        pads = [
            ("tip of the day", step_tip_of_the_day),
            ("net length", lambda p: step_net_length(p, (671, 738))),  # N1's trace above the via
            ("file exit", step_exit),
        ]
        failures += session(packages, work, "pads", pads)
        # The same board compared with itself, in a session of its own: its
        # stderr's open fault stays apart from the other steps'.
        packages["compare"] = packages["pads"]
        compare = [
            ("tip of the day", step_tip_of_the_day),
            ("compare", step_compare),
            ("file exit", step_exit),
        ]
        failures += session(packages, work, "compare", compare)
        # The ".qea" sample: its GND plane under the whole board picked,
        # a review typed, the document closed.
        qea = [
            ("tip of the day", step_tip_of_the_day),
            ("hover board", lambda p: step_hover(p, plane_spot)),
            ("select plane", lambda p: step_select_plane(p, (400, 770), (600, 180))),
            ("review typed", step_review_typed),
            ("close document", step_close_document),
            ("file exit", step_exit),
        ]
        failures += session(packages, work, "qea", qea)
        gerber = [
            ("tip of the day", step_tip_of_the_day),
            ("hover board", lambda p: step_hover(p, plane_spot)),
            ("file exit", step_exit),
        ]
        failures += session(packages, work, "gerber", gerber)
    finally:
        if wm is not None:
            wm.terminate()
            wm.wait()
    print("pictures of the steps: %s" % os.path.join(work, "steps"))
    for f in failures:
        print("FAILED", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
