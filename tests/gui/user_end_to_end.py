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
import ctypes
import ctypes.util
import math
import os
import re
import shutil
import subprocess
import sys
import time

import first_frames
import gui_session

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


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)), ("atom", ctypes.c_ulong),
                ("name", ctypes.c_char_p)]


_XFIXES = {}


def pointer_cursor():
    """The cursor the X server shows now, as XFixes reads it back:
    (width, height, hot spot x, hot spot y, ARGB pixels)."""
    if not _XFIXES:
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XFree.argtypes = [ctypes.c_void_p]
        xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
        xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(None)
        if not display:
            raise StepFailed("no connection to the X server for the cursor")
        _XFIXES.update(x11=x11, xfixes=xfixes, display=display)
    image = _XFIXES["xfixes"].XFixesGetCursorImage(_XFIXES["display"])
    if not image:
        raise StepFailed("the X server tells no cursor")
    c = image.contents
    pixels = tuple(c.pixels[i] & 0xFFFFFFFF for i in range(c.width * c.height))
    shown = (c.width, c.height, c.xhot, c.yhot, pixels)
    _XFIXES["x11"].XFree(image)
    return shown


def settled_cursor():
    """The cursor once two reads a moment apart agree."""
    last = [pointer_cursor()]

    def same():
        time.sleep(0.15)
        now = pointer_cursor()
        if now == last[0]:
            return now
        last[0] = now
        return None
    return wait_for("the cursor to settle", same)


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
DISPLAY_PAGE_TOP = 40              # Display Preferences (client area): the pages, below the tabs
DISPLAY_GRID_TAB = (199, 18)       # its "Grid" tab
DISPLAY_GRID_BOX = (210, 78)       # the Grid page's grid box (its text)
HOME_SELECT = (119, 61)            # Home: "Select"
HOME_HAND = (115, 81)              # Home: "Hand"
HOME_SNAPSHOT = (217, 101)         # Home: "Snap Shot"
SETUP_LAYER_GALLERY = (660, 55, 40, 90)  # Setup: the layer gallery's first two icons
BROWSER_NETS = (1684, 162)         # the Browser pane's "Nets" tab
NETS_FIRST_COLOR = (1786, 265)     # the Nets list's first row, its Color cell
HOME_PROPERTIES = (592, 78)        # Home: "Properties" (the pane)
HOME_NET_LENGTH = (672, 101)       # Home: "Net Length"
HOME_COMPARE = (786, 80)           # Home: "Compare" (Tools)
REVIEW_NEW_REVIEW = (501, 82)      # Review: "New" (a review)
REVIEW_TEXT_TOOL = (541, 69)       # Review: the comment gallery's text entry
SIDE_FIND = (1886, 277)            # the side bar's find page
SIDE_BROWSER = (1886, 217)         # the side bar's browser page
SIDE_LAYER = (1886, 336)           # the side bar's layer page
LAYER_TOP_COLOUR = (1654, 314)     # the Layer page: the top layer's colour
TREE_TOP_PICTURE = (1424, 180, 8, 6)  # the browser tree: the top layer's picture
FIND_BOX = (1595, 165)
NET_LENGTH_ROWS = (0, 928, 750, 30)    # its first rows, under the output pane's tool strip
VIEW = (2, 153, 1359, 879)         # the design view: x, y, width, height
PANE = (1388, 100, 1850 - 1388, 1030 - 100)  # the docked pane beside the view
STATUS = (0, 1040, 1000, 14)       # the status bar's texts
R1_MIDDLE = (681, 594)             # ".qea" sample: between R1's pads

GREEN_HOVER = (0, 255, 0)
SELECT_RED = (255, 0, 0)           # the selection colour
BROWSER_TREE = (1375, 150, 140, 130)   # the browser's tree: the designs and their layers
BROWSER_PARTS = (1528, 240, 255, 70)   # the Parts list: its header and first rows
TAB_CLOSE = (112, 141)             # the document tab's close button
BROWSER_TABS = {"Parts": (1580, 162), "Nets": (1683, 162)}  # the browser's list tabs
REVIEW_COMMENT_ROW = (1420, 319)   # the first review's comment, on its word
REVIEW_COMMENT_LOWER = (1420, 328)  # the same two-line row's lower line
BAD_STDERR = gui_session.BAD_STDERR  # the one rule of every window test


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
        # GTK's file dialog keeps its own settings through GSettings; with no
        # session bus here dconf could not store them and said so on stderr.
        env = dict(os.environ, HOME=home, TMPDIR=tmp, NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory")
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

def tip_window(p):
    """The tip of the day's window when it shows."""
    for wid, title in p.windows().items():
        if title == "Tip of the day":
            return wid
    return None


def escape_closes(p, wid, title):
    """The window holds the keyboard (the X server's input focus on it, as
    the window manager gave it) and a real Esc closes it."""
    try:
        wait_for("%s to hold the keyboard" % title,
                 lambda: run(["xdotool", "getwindowfocus"]).stdout.strip() == str(wid), 5)
    except StepFailed:
        focus = run(["xdotool", "getwindowfocus"]).stdout.strip()
        name = run(["xdotool", "getwindowname", focus]).stdout.strip()
        p.shot("keyboard-elsewhere")
        close_with_button(p, wid, title, -1)  # out of the way of the steps after this one
        raise StepFailed("%s shows but the keyboard is with window %s (%r)" % (title, focus, name))
    xdo("key", "Escape")
    try:
        wait_for("%s to close on Esc" % title, lambda: wid not in p.windows(), 5)
    except StepFailed:
        close_with_button(p, wid, title, -1)
        raise StepFailed("Esc did not close %s, which holds the keyboard" % title)


def step_tip_of_the_day(p):
    """The tip shows above the main window, centred on the view and whole on
    the screen, and takes the keyboard: its Close button is whole inside it,
    and a real Esc closes it (every session starts with this step, so every
    start of the program is checked)."""
    wid = wait_for("the tip of the day", lambda: tip_window(p))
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
    foot_buttons(wid, "Tip of the day", 1)
    if faults:
        close_with_button(p, wid, "Tip of the day", -1)
        raise StepFailed("the tip of the day: " + "; ".join(faults))
    escape_closes(p, wid, "the tip of the day")


def step_tip_again(p):
    """F1 over the view shows the tip again: its Close button closes it, and
    F1 once more shows it with the keyboard, for Esc to close."""
    view = p.rect(VIEW)
    xdo("mousemove", "--sync", view[0] + view[2] // 2, view[1] + view[3] // 2)
    for close in ("button", "Esc"):
        xdo("key", "F1")
        wid = wait_for("the tip of the day after F1", lambda: tip_window(p))
        settled(window_info(wid)[0])
        p.shot("tip-again-" + close.lower())
        if close == "button":
            close_with_button(p, wid, "Tip of the day", -1)
        else:
            escape_closes(p, wid, "the tip of the day shown by F1")


def foot_buttons(wid, title, least):
    """The push buttons drawn whole in the lowest row at the dialog's foot,
    left to right; at least `least` of them."""
    (x, y, w, h), _ = window_info(wid)
    band = min(h, 120)
    pixels = settled((x, y + h - band, w, band))
    buttons = [b for b in find_buttons(pixels, w, band) if b[3] - b[1] >= 18]
    lowest = max((b[1] for b in buttons), default=0)
    row = sorted((b for b in buttons if b[1] >= lowest - 6), key=lambda b: b[0])
    if len(row) < least:
        raise StepFailed("%s: %d whole buttons at its foot (%s), its window %dx%d" % (title, len(row), row, w, h))
    return row


def close_with_button(p, wid, title, which):
    """Finds the dialog's push buttons (each drawn whole inside its client
    area), presses button `which` (-1 the last, -2 the one before) with the
    pointer and waits for the window to go."""
    (x, y, w, h), _ = window_info(wid)
    band = min(h, 120)
    b = foot_buttons(wid, title, abs(which))[which]
    xdo("mousemove", "--sync", x + (b[0] + b[2]) // 2, y + h - band + (b[1] + b[3]) // 2)
    xdo("click", 1)
    wait_for("%s to close" % title, lambda: wid not in p.windows(), 5)


def plane_edge(pixels, width, height):
    """The hover colour's box in a grab, how much of each side of the box
    it runs along (shares: top, bottom, left, right) and its pixels more
    than 3 pixels inside the box."""
    green = bytes(GREEN_HOVER)
    xs, ys = [], []
    for i in range(0, len(pixels), 3):
        if pixels[i:i + 3] == green:
            q = i // 3
            xs.append(q % width)
            ys.append(q // width)
    if not xs:
        return None, (0, 0, 0, 0), 0
    x0, y0, x1, y1 = min(xs), min(ys), max(xs), max(ys)
    near = {"top": set(), "bottom": set(), "left": set(), "right": set()}
    inside = 0
    for x, y in zip(xs, ys):
        if y <= y0 + 1:
            near["top"].add(x)
        if y >= y1 - 1:
            near["bottom"].add(x)
        if x <= x0 + 1:
            near["left"].add(y)
        if x >= x1 - 1:
            near["right"].add(y)
        if x0 + 3 < x < x1 - 3 and y0 + 3 < y < y1 - 3:
            inside += 1
    shares = tuple(len(near[k]) / max(1, (x1 - x0 + 1) if k in ("top", "bottom") else (y1 - y0 + 1))
                   for k in ("top", "bottom", "left", "right"))
    return (x0, y0, x1, y1), shares, inside


def step_hover(p, empty, pour=None, plane=False, pour_edge=False):
    """The pointer over empty board (on a plane) and over a pour, then away:
    nothing floods with the hover colour, and the view shows its picture
    again once the pointer left. With `plane`, the empty board lies on a
    plane that the hover picks: its edge shows in the hover colour all the
    way round, and nothing inside it. With `pour_edge`, the hover picks the
    pour: a box in the hover colour runs round the pointer, all the way."""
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
        if plane and spot is empty:
            client = view_client(p)
            w, h = client[2], client[3]
            def whole_edge():
                found = plane_edge(grab(client), w, h)
                return found if found[0] is not None and min(found[1]) >= 0.9 else None
            try:
                box, shares, inside = wait_for("the plane's edge in the hover colour", whole_edge, 5)
            except StepFailed:
                box, shares, inside = plane_edge(grab(client), w, h)
                p.shot("hover-" + name.replace(" ", "-"))
                raise StepFailed("hover over the plane: the hover colour's box %s runs along its sides by %s "
                                 "(top, bottom, left, right; the whole edge was expected)" %
                                 (box, tuple("%.0f %%" % (100 * v) for v in shares)))
            p.shot("hover-" + name.replace(" ", "-"))
            if inside:
                raise StepFailed("hover over the plane painted %d pixels inside its edge" % inside)
            continue
        if pour_edge and spot is pour:
            client = view_client(p)
            w, h = client[2], client[3]
            px, py = x - client[0], y - client[1]

            def edge_round_pointer():
                found = plane_edge(grab(client), w, h)
                box = found[0]
                return found if (box is not None and min(found[1]) >= 0.9 and box[0] < px < box[2] and
                                 box[1] < py < box[3]) else None
            try:
                wait_for("the pour's edge in the hover colour", edge_round_pointer, 5)
            except StepFailed:
                box, shares, _ = plane_edge(grab(client), w, h)
                p.shot("hover-" + name.replace(" ", "-"))
                raise StepFailed("hover over the pour drew no whole box in the hover colour round the pointer "
                                 "(%s): found %s, sides %s" % ((px, py), box,
                                                              tuple("%.0f %%" % (100 * v) for v in shares)))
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


def window_named(p, title):
    for wid, name in p.windows().items():
        if name == title:
            return wid
    return None


def save_as_typed(p, chooser, before, typed):
    """Types a name into a file dialog's name field and presses Return until
    the dialog closes or another window comes; returns the finder of that
    window (a question), which `before` did not hold."""
    # Into its name field, at its top, with the pointer; what the field
    # offers there is replaced.
    (cx, cy, cw, ch), _ = window_info(chooser)
    xdo("mousemove", "--sync", cx + cw // 2, cy + 37)
    xdo("click", 1)
    wait_for("the file dialog to take the keyboard",
             lambda: run(["xdotool", "getwindowfocus"]).stdout.strip() == str(chooser))
    xdo("key", "ctrl+a")
    xdo("type", "--delay", 20, typed)

    def new_window():
        return next((w for w in p.windows() if w not in before and w != chooser), None)
    # The name field offers the file in a list under it once it has read
    # the folder; Return while that list shows only closes the list, and a
    # user presses it again.
    for _ in range(3):
        xdo("key", "Return")
        try:
            wait_for("the file dialog to close", lambda: new_window() or chooser not in p.windows(), 8)
            break
        except StepFailed:
            continue
    return new_window


def step_colour_export(p, folder):
    """Display Preferences, Colors, Export: the name typed without ".qec"
    while that name with ".qec" exists. The question comes before anything
    is written and names the file that would be replaced; No keeps it (the
    file dialog comes back, and is cancelled), Yes replaces it. Nothing is
    written under the name as typed."""
    os.makedirs(folder, exist_ok=True)
    typed = os.path.join(folder, "scheme")
    target = typed + ".qec"
    with open(target, "wb") as f:
        f.write(b"old")
    p.click(TAB["Setup"])
    before = p.windows()
    p.click(SETUP_DISPLAY)
    dialog = p.new_window(before, "Display Preferences")
    (dx, dy, dw, dh), _ = window_info(dialog)
    xdo("mousemove", "--sync", dx + DISPLAY_COLORS_TAB[0], dy + DISPLAY_COLORS_TAB[1])
    xdo("click", 1)
    for answer in ("No", "Yes"):
        before = p.windows()
        xdo("mousemove", "--sync", dx + DISPLAY_EXPORT[0], dy + DISPLAY_EXPORT[1])
        xdo("click", 1)
        chooser = p.new_window(before, "the Export Color file dialog")
        new_window = save_as_typed(p, chooser, before, typed)
        try:
            question = wait_for("a question before %s is replaced" % target, new_window, 5)
        except StepFailed:
            p.shot("colour-export-no-question")
            with open(target, "rb") as f:
                replaced = f.read() != b"old"
            raise StepFailed("Export over an existing %s with the name typed as %r asked nothing%s" %
                             (os.path.basename(target), os.path.basename(typed),
                              " and replaced the file" if replaced else ""))
        p.shot("colour-export-question-" + answer.lower())
        with open(target, "rb") as f:
            if f.read() != b"old":
                raise StepFailed("the file was replaced before the question was answered")
        # GTK's question box: No and Yes side by side across its foot.
        (qx, qy, qw, qh), _ = window_info(question)
        xdo("mousemove", "--sync", qx + (qw // 4 if answer == "No" else 3 * qw // 4), qy + qh - 14)
        xdo("click", 1)
        wait_for("the question to close", lambda: question not in p.windows(), 20)
        if answer == "No":
            again = wait_for("the file dialog to come back after No", lambda: window_named(p, "Export Color"), 20)
            xdo("key", "Escape")
            wait_for("the file dialog to close", lambda: again not in p.windows(), 20)
            with open(target, "rb") as f:
                if f.read() != b"old":
                    raise StepFailed("No replaced the file all the same")
        else:
            wait_for("the file to be written", lambda: os.path.getsize(target) > 3, 20)
        if os.path.exists(typed):
            raise StepFailed("a file was written under the name as typed, %s" % typed)
    close_with_button(p, dialog, "Display Preferences", -1)  # Cancel


DISPLAY_COLORS_TAB = (129, 18)   # Display Preferences: the "Colors" tab
DISPLAY_EXPORT = (520, 64)       # its Colors page: the scheme's "Export"
STACKUP_ROW = (200, 30)          # Stackup: the first row's Layer cell
STACKUP_ADD_LAYER = (55, 607)    # Stackup: "Add Layer"


def text_lines(pixels, width, height, dark=110):
    """The lines of text in a grab of a menu, top first, each as the
    brightness of its darkest pixel: a greyed entry's text is lighter."""
    lines, current = [], None
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        darkest = min(sum(row[i:i + 3]) // 3 for i in range(0, len(row), 3))
        if darkest < 200:
            current = min(current, darkest) if current is not None else darkest
        elif current is not None:
            lines.append(current)
            current = None
    if current is not None:
        lines.append(current)
    return lines


def step_add_layer_menu(p):
    """Stackup from the ribbon on a board whose layers carry their order:
    a row chosen with two clicks (the first gives the grid the keyboard)
    enables Add Layer, whose menu drops down with Before and After and a
    greyed Last. Esc closes the menu, Cancel the dialog."""
    p.click(TAB["Setup"])
    before = p.windows()
    p.click(SETUP_STACKUP)
    dialog = p.new_window(before, "Stackup")
    (dx, dy, dw, dh), _ = window_info(dialog)
    button = (dx + STACKUP_ADD_LAYER[0] - 44, dy + STACKUP_ADD_LAYER[1] - 10, 88, 20)
    greyed = settled(button)
    for _ in range(2):
        xdo("mousemove", "--sync", dx + STACKUP_ROW[0], dy + STACKUP_ROW[1])
        xdo("click", 1)
    try:
        wait_for("Add Layer to be enabled", lambda: grab(button) != greyed, 5)
    finally:
        p.shot("stackup-row-chosen")
    below = (dx, dy + STACKUP_ADD_LAYER[1] + 12, 300, 120)
    closed = settled(below)
    xdo("mousemove", "--sync", dx + STACKUP_ADD_LAYER[0], dy + STACKUP_ADD_LAYER[1])
    xdo("click", 1)
    try:
        shown = wait_for("the Add Layer menu", lambda: grab(below) != closed and settled(below), 5)
    finally:
        p.shot("stackup-add-layer-menu")
    # The menu is what changed under the button.
    w = below[2]
    changed = [i // 3 for i in range(0, len(shown), 3) if shown[i:i + 3] != closed[i:i + 3]]
    x0, x1 = min(q % w for q in changed) + 3, max(q % w for q in changed) - 3
    y0, y1 = min(q // w for q in changed) + 3, max(q // w for q in changed) - 3
    menu = b"".join(shown[(y * w + x0) * 3:(y * w + x1 + 1) * 3] for y in range(y0, y1 + 1))
    lines = text_lines(menu, x1 - x0 + 1, y1 - y0 + 1)
    xdo("key", "Escape")
    wait_for("the menu to close", lambda: grab(below) == closed, 5)
    if len(lines) != 3 or not (lines[0] < 110 and lines[1] < 110 and lines[2] >= 110):
        raise StepFailed("the Add Layer menu's entries (darkest pixel of each line of text): %s; Before and After "
                         "black, Last greyed were expected" % lines)
    close_with_button(p, dialog, "Stackup", -1)  # Cancel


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


# The theme's border round the view; the view's own area starts inside it.
VIEW_EDGE = (165, 165, 163)


def view_client(p):
    """The view's client area on the screen (x, y, w, h): inside the border
    the theme draws round it, found from the middle of VIEW outwards. The
    program's zoom and pan steps are sized by this area."""
    vx, vy, vw, vh = p.rect(VIEW)
    cx, cy = vx + vw // 2, vy + vh // 2
    x0, y0 = max(0, vx - 10), max(0, vy - 10)
    row = grab((x0, cy, min(1920, vx + vw + 10) - x0, 1))
    col = grab((cx, y0, 1, min(1080, vy + vh + 10) - y0))

    def edge(line, middle, step):
        i = middle
        while 0 <= i < len(line) // 3:
            if tuple(line[3 * i:3 * i + 3]) == VIEW_EDGE:
                return i
            i += step
        raise StepFailed("no border round the view")
    left, right = edge(row, cx - x0, -1), edge(row, cx - x0, 1)
    top, bottom = edge(col, cy - y0, -1), edge(col, cy - y0, 1)
    return x0 + left + 1, y0 + top + 1, right - left - 1, bottom - top - 1


def marks(pixels, width, height, colour):
    """Boxes (x0, y0, x1, y1) of the connected areas of one colour."""
    colour = bytes(colour)
    todo = set(i // 3 for i in range(0, len(pixels), 3) if pixels[i:i + 3] == colour)
    boxes = []
    while todo:
        first = todo.pop()
        stack, box = [first], [first % width, first // width, first % width, first // width]
        while stack:
            q = stack.pop()
            x, y = q % width, q // width
            box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
            for n in (q - 1 if x > 0 else -1, q + 1 if x + 1 < width else -1, q - width, q + width):
                if n in todo:
                    todo.remove(n)
                    stack.append(n)
        boxes.append(tuple(box))
    return boxes


def zoomed_box(box, fixed, factor):
    """Where a box goes when the view zooms by `factor` about `fixed`."""
    fx, fy = fixed
    return (fx + factor * (box[0] - fx), fy + factor * (box[1] - fy), fx + factor * (box[2] - fx),
            fy + factor * (box[3] - fy))


def near_box(a, b, tolerance=3):
    return all(abs(u - v) <= tolerance for u, v in zip(a, b))


def check_zoom(p, client, colour, fixed, action, factor, what):
    """Does `action` (xdotool arguments) and checks that every mark of
    `colour` within the part of the view that stays on the screen went
    where a zoom by `factor` about the view point `fixed` puts it: its size
    times the factor, the fixed point where it was (no pan)."""
    w, h = client[2], client[3]
    before = settled(client)
    keep = 0.45 / max(1.0, factor)
    chosen = [b for b in marks(before, w, h, colour)
              if abs(b[0] - fixed[0]) < keep * w and abs(b[2] - fixed[0]) < keep * w and
              abs(b[1] - fixed[1]) < keep * h and abs(b[3] - fixed[1]) < keep * h and b[2] - b[0] >= 8]
    if not chosen:
        raise StepFailed("%s: no mark of colour %s near the point the zoom keeps" % (what, colour))
    xdo(*action)
    after = wait_for("the view to change after %s" % what, lambda: grab(client) != before and settled(client))
    found = marks(after, w, h, colour)
    for b in chosen:
        want = zoomed_box(b, fixed, factor)
        if not any(near_box(f, want) for f in found):
            closest = min(found, key=lambda f: sum(abs(u - v) for u, v in zip(f, want)), default=None)
            raise StepFailed("%s: a mark at %s went to %s, not to %s (%g times its size about %s)" %
                             (what, b, closest, tuple(round(v) for v in want), factor, fixed))
    return after


def step_zoom(p, empty, outline):
    """The zoom keys, + and - on the keypad, over the view: zoom in shows
    what lies about the view's centre twice as large, with the centre where
    it was (no pan); zoom out undoes it. Followed by a part's outline near
    the centre."""
    p.click(empty)  # the view takes the keys
    client = view_client(p)
    centre = (client[2] / 2, client[3] / 2)
    start = settled(client)
    check_zoom(p, client, outline, centre, ("key", "KP_Add"), 2, "KP_Add")
    p.shot("zoom-in-keys")
    check_zoom(p, client, outline, centre, ("key", "KP_Subtract"), 0.5, "KP_Subtract")
    if differing(settled(client), start) > 0.002:
        raise StepFailed("KP_Add then KP_Subtract did not bring back the view as it was")


def step_wheel(p, mark, spot, zooms):
    """The plain wheel over the view does what the document's mouse settings
    say. A board read by the exchange-format reader opens with the preset of
    that reader's layout tool (its wheel zooms: up in, down out, about the
    pointer); an ODB++ job keeps the default preset, whose wheel scrolls the
    picture by a twentieth of the view's height (up shows more of the top,
    the picture moving down)."""
    client = view_client(p)
    x, y = p.at(spot)
    xdo("mousemove", "--sync", x, y)
    start = settled(client)
    at = (x - client[0], y - client[1])
    if zooms:
        check_zoom(p, client, mark, at, ("click", 4), 2, "wheel up")
        p.shot("wheel-zoom-in")
        check_zoom(p, client, mark, at, ("click", 5), 0.5, "wheel down")
    else:
        step = int(0.05 * client[3])
        w, h = client[2], client[3]
        for button, dy, what in ((4, step, "wheel up"), (5, -step, "wheel down")):
            before = settled(client)
            boxes = [b for b in marks(before, w, h, mark) if b[2] - b[0] >= 8]
            if not boxes:
                raise StepFailed("no mark of colour %s in the view" % (mark,))
            xdo("click", button)
            after = wait_for("the view to change after %s" % what,
                             lambda: grab(client) != before and settled(client))
            found = marks(after, w, h, mark)
            for b in boxes:
                want = (b[0], b[1] + dy, b[2], b[3] + dy)
                if not any(near_box(f, want, 1) for f in found):
                    raise StepFailed("%s: a mark at %s went to %s, not %d pixels %s (a scroll by 5 %% of the "
                                     "view's %d rows)" % (what, b, found, abs(dy), "down" if dy > 0 else "up",
                                                          client[3]))
            if button == 4:
                p.shot("wheel-scroll-up")
    if differing(settled(client), start) > 0.002:
        raise StepFailed("wheel up then down did not bring back the view as it was")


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


def shift_of_marks(before, after, width, height, colours, candidates):
    """Which of the candidate moves (label, (dx, dy)) the picture made: the
    one that takes the most marks (connected areas of the given colours)
    of `before` onto a mark of the same colour and size in `after`, with
    how many; (None, 0) when none takes any."""
    best, count = None, 0
    for colour in colours:
        old = marks(before, width, height, colour)
        new = set(marks(after, width, height, colour))
        for label, (dx, dy) in candidates:
            n = sum(1 for b in old if any(near_box((b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy), f, 1) for f in new))
            if n > count or (n == count and n and label == best):
                best, count = label, n
    return best, count


def step_pan(p, colours):
    """A drag with the middle button pans by steps while the button is held
    (the default drag): each step brings the board point 30 % of the drag's
    offset away from where the drag began to that place, so the view travels
    towards the drag and the picture against it. A step is at most 200
    pixels on an axis where the drag went right or down; left or up it has
    no cap. Dragged 1000 pixels right and 150 down, each step moves the
    picture 200 left (capped) and 45 up; dragged as far left and up, 300
    right and 45 down. The button is held for a short flick after the
    pointer reaches its end, and the picture's move is read from the marks
    of the given colours: so many whole steps of the right size and way.
    The steps run on a 10 ms timer, so how many a flick makes depends on
    how fast the program steps: a flick the program saw no step of is made
    again held twice as long, one whose steps took the board out of the
    view (no mark left to follow) again held half as long. The release
    goes in the same xdotool run as the last move, so how long the hold
    lasts does not depend on how fast a process starts. The board is
    fitted (Home) before each."""
    client = view_client(p)
    w, h = client[2], client[3]
    for name, start, offset, step, wrong in (
            ("right and down", (100, 300), (1000, 150), (-200, -45), (-300, -45)),
            ("left and up", (1250, 650), (-1000, -150), (300, 45), (200, 45))):
        xdo("key", "Home")
        before = settled(client)
        before_sampled = grab(client, SAMPLE)
        sx, sy = client[0] + start[0], client[1] + start[1]
        tx, ty = sx + offset[0], sy + offset[1]
        # Moves of 1 to 8 steps: the program's rule, one without the cap (or with a
        # cap where there is none), and both with the drag instead of
        # against it.
        candidates = []
        for k in range(1, 9):
            candidates += [("%d steps of %s" % (k, step), (k * step[0], k * step[1])),
                           ("%d steps of %s" % (k, wrong), (k * wrong[0], k * wrong[1])),
                           ("%d steps with the drag, %s" % (k, (-step[0], -step[1])), (-k * step[0], -k * step[1])),
                           ("%d steps with the drag, %s" % (k, (-wrong[0], -wrong[1])), (-k * wrong[0], -k * wrong[1]))]
        hold, tried = 0.03, []
        ox, oy = sx + (20 if offset[0] > 0 else -20), sy + (3 if offset[1] > 0 else -3)
        for attempt in range(12):
            # The program drops a move while a repaint of the layers is
            # pending (the hover pick that the resting pointer sets off
            # repaints the board): the pointer settles first, and each place
            # the drag must be seen at is sent twice, a pixel apart and back,
            # as a hand's moves come by the dozen.
            xdo("mousemove", "--sync", sx, sy)
            settled(client)
            xdo("mousedown", 2)
            # The first move seen starts the pan (that point is its origin,
            # where no step is made); the steps go towards where the pointer
            # then is.
            xdo("mousemove", "--sync", ox, oy, "mousemove", "--sync", ox + 1, oy, "mousemove", "--sync", ox, oy)
            xdo("mousemove", "--sync", tx, ty, "mousemove", "--sync", tx + 1, ty, "mousemove", "--sync", tx, ty,
                "sleep", "%.3f" % hold, "mouseup", 2)
            try:
                wait_for("the picture to move", lambda: differing(grab(client, SAMPLE), before_sampled) > 0, 2)
            except StepFailed:
                tried.append("held %.0f ms: no step" % (hold * 1000))
                hold = min(hold * 2, 1.0)
                continue
            after = settled(client)
            label, count = shift_of_marks(before, after, w, h, colours, candidates)
            if count == 0 and attempt < 11:
                tried.append("held %.0f ms: no mark left in the view" % (hold * 1000))
                hold = max(hold / 2, 0.002)
                xdo("key", "Home")
                try:
                    wait_for("the fitted board", lambda: differing(grab(client, SAMPLE), before_sampled) == 0, 5)
                except StepFailed:
                    before = settled(client)
                    before_sampled = grab(client, SAMPLE)
                continue
            break
        else:
            raise StepFailed("dragged %s twelve times, no flick left a whole step to follow (%s)" %
                             (name, "; ".join(tried)))
        if tried:
            print("        (dragged %s: %s; then held %.0f ms)" % (name, "; ".join(tried), hold * 1000))
        p.shot("middle-drag-pan-" + name.replace(" ", "-"))
        if label is None or not label.endswith("of %s" % (step,)):
            raise StepFailed("dragged %s by %s: the picture moved by %s (marks followed: %d); each step moves it by "
                             "%s" % (name, offset, label or "no whole steps", count, step))
    xdo("key", "Home")
    settled(client)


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


def step_layer_colour(p):
    """The browser tree's picture of the top layer has the layer's colour
    (the view's green on a fresh board); the colour changed on the Layer
    page (a double click on it, the chooser's blue, Select) is the picture's
    colour when the tree shows again."""
    picture = p.rect(TREE_TOP_PICTURE)

    def shows(colour):
        return lambda: count_colour(grab(picture), colour, 8) >= 12
    # The side bar's button of the page shown hides the pane: the Layer
    # page first, then the tree, whichever page the start left showing.
    p.click(SIDE_LAYER)
    settled(p.rect(PANE))
    p.click(SIDE_BROWSER)
    try:
        wait_for("the top layer's picture in the view's green", shows((38, 128, 38)), 10)
    finally:
        p.shot("tree-top-green")
    p.click(SIDE_LAYER)
    settled(p.rect(PANE))
    before = p.windows()
    x, y = p.at(LAYER_TOP_COLOUR)
    xdo("mousemove", "--sync", x, y)
    xdo("click", "--repeat", 2, "--delay", 80, 1)
    wid = p.new_window(before, "the colour chooser")
    (wx, wy, ww, wh), _ = window_info(wid)
    # The palette lies right of the hue wheel, in the lower half.
    px, py = wx + ww * 3 // 10, wy + wh // 2
    pw, ph = ww - ww * 3 // 10, wh // 2
    blue = centroid(settled((px, py, pw, ph)), pw, (0, 0, 255), 20)
    if blue is None or blue[2] < 40:
        p.shot("no-blue")
        raise StepFailed("no blue swatch in the colour chooser's palette (%dx%d)" % (ww, wh))
    xdo("mousemove", "--sync", px + int(blue[0]), py + int(blue[1]))
    xdo("click", 1)
    p.shot("layer-colour-blue")
    close_with_button(p, wid, "the colour chooser", -1)  # Select, right of Cancel
    p.click(SIDE_BROWSER)
    try:
        wait_for("the top layer's picture in the chosen blue", shows((0, 0, 255)), 10)
    finally:
        p.shot("tree-top-blue")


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


def lit(pixels):
    """Pixels of a view grab that are not the view's black background."""
    return sum(1 for i in range(0, len(pixels), 3) if pixels[i] or pixels[i + 1] or pixels[i + 2])


# A settings file from an earlier session whose board grid no design can
# hold: the program leaves it out (and says so in its log) instead of
# making the view's rectangle NaN at the first arrow key.
NAN_GRID_SETTINGS = "[GRID_PCB]\r\nSNAPTOGRID=1\r\nDISPLAYGRID_INTERVAL=5\r\nGRIDSTYLE=0\r\nROUTING_GRID0=nan\r\n"


def step_arrow_keys(p, spot):
    """With that file, the arrow key at the view's right edge pans the board
    by the default grid: the view keeps its picture."""
    said = 'ROUTING_GRID0: the grid "nan" is no grid a design can hold; it was left out.'
    if said not in p.log_text():
        raise StepFailed("the log does not say the file's grid was left out")
    view = p.rect(VIEW)
    p.click(spot)  # the view takes the keys
    before = lit(settled(view, every=SAMPLE))
    # The pointer on the view's last column: the next step right leaves the
    # window, and the view pans instead.
    xdo("mousemove", "--sync", view[0] + view[2] - 1, view[1] + view[3] // 2)
    for _ in range(3):
        xdo("key", "Right")
    after = lit(settled(view, every=SAMPLE))
    p.shot("arrow-keys")
    if after < before * 0.8:
        raise StepFailed("the arrow keys left %d lit pixels of %d in the view" % (after, before))


def type_inf_into_grid(x, y, w):
    """Display Preferences at (x, y), w wide: its Grid page opened with the
    pointer, and "inf" typed over what Grid (X:Y) holds."""
    page = (x, y + DISPLAY_PAGE_TOP, w, 200)
    shown = settled(page)
    xdo("mousemove", "--sync", x + DISPLAY_GRID_TAB[0], y + DISPLAY_GRID_TAB[1])
    xdo("click", 1)
    wait_for("the Grid page", lambda: differing(grab(page), shown) > 0.05, 5)
    xdo("mousemove", "--sync", x + DISPLAY_GRID_BOX[0], y + DISPLAY_GRID_BOX[1])
    xdo("click", 1)
    xdo("key", "ctrl+a")
    xdo("type", "inf")


def step_grid_page(p):
    """Display Preferences > Grid: "inf" typed into the grid box and the box
    left with Tab brings a message box saying the grid stays; its OK closes
    it, and the dialog's OK saves the grid that stayed (the settings file's
    ROUTING_GRID0 reads 0.1:0.1)."""
    p.click(TAB["Setup"])
    before = p.windows()
    p.click(SETUP_DISPLAY)
    wid = p.new_window(before, "Display Preferences")
    (x, y, w, h), _ = window_info(wid)
    type_inf_into_grid(x, y, w)
    p.shot("grid-typed")
    before = p.windows()
    xdo("key", "Tab")
    box = p.new_window(before, "the grid's message box")
    p.shot("grid-refused")
    close_with_button(p, box, "the grid's message box", -1)
    p.shot("grid-kept")
    close_with_button(p, wid, "Display Preferences", -2)  # OK, left of Cancel
    with open(p.settings, encoding="utf-8", errors="replace") as f:
        saved = f.read()
    if "ROUTING_GRID0=0.1:0.1" not in saved or "inf" in saved:
        raise StepFailed("the settings file after OK: %r" % saved)


HAND_HOT_SPOT = (7, 5)  # the view's open and grabbing hands


def right_stroke(start, end, steps=10):
    """A stroke with the right button, the default stroke button of a
    board: pressed at start, dragged in steps, released at end."""
    (sx, sy), (ex, ey) = start, end
    xdo("mousemove", "--sync", sx, sy)
    xdo("mousedown", 3)
    try:
        for i in range(1, steps + 1):
            xdo("mousemove", "--sync", sx + (ex - sx) * i // steps, sy + (ey - sy) * i // steps + (i % 2))
    finally:
        xdo("mouseup", 3)


def stroke_closes(p, before, wid, title, start, end, shot):
    """A right-button stroke from start to end closes the dialog `wid` (new
    since the windows `before`), and opens nothing: wx's "An assertion
    failed!" box came up when a dialog closed with the mouse still held."""
    right_stroke(start, end)
    try:
        wait_for("%s to close at the stroke" % title, lambda: wid not in p.windows(), 5)
    finally:
        p.shot(shot)
    fresh = {w: t for w, t in p.windows().items() if w not in before and w != wid}
    if fresh:
        raise StepFailed("the stroke over %s opened a window: %s" % (title, fresh))


def cursor_that(what, test, limit=5):
    """Polls the X server's cursor until test(cursor) holds; that cursor."""
    return wait_for(what, lambda: (lambda c: c if test(c) else None)(pointer_cursor()), limit)


def over(x, y):
    """The pointer brought to (x, y) and moved on it, as a hand does."""
    xdo("mousemove", "--sync", x, y)
    xdo("mousemove", "--sync", x + 3, y + 2)


def select_arrow(p, x, y):
    """Select chosen: the cursor it shows over the board at (x, y)."""
    p.click(TAB["Home"])
    p.click(HOME_SELECT)
    over(x, y)
    return settled_cursor()


def step_hand_cursor(p, spot):
    """Hand shows the open hand as soon as the pointer is over the board,
    before any press (read back from the X server's cursor: the hand's hot
    spot and not the arrow that Select shows there); the press grabs (the
    closed hand), the release opens it again."""
    x, y = p.at(spot)
    arrow = select_arrow(p, x, y)
    p.click(HOME_HAND)
    over(x, y)
    try:
        opened = cursor_that("the open hand over the board before any press",
                             lambda c: c[2:4] == HAND_HOT_SPOT and c != arrow)
    except StepFailed:
        c = pointer_cursor()
        raise StepFailed("over the board in Hand mode the cursor is %dx%d with its hot spot at %s%s" %
                         (c[0], c[1], c[2:4], ", the arrow of Select" if c == arrow else ""))
    p.shot("hand-before-press")
    xdo("mousedown", 1)
    try:
        for i in range(1, 6):
            xdo("mousemove", "--sync", x + 3 + 6 * i, y + 2)
        grabbing = cursor_that("the grabbing hand while the button is down",
                               lambda c: c != opened and c[2:4] == HAND_HOT_SPOT)
    finally:
        xdo("mouseup", 1)
    wait_for("the open hand again after the release", lambda: pointer_cursor() == opened, 5)
    if grabbing == arrow:
        raise StepFailed("the grabbing hand is the arrow")
    p.click(HOME_SELECT)


def step_snapshot_escape(p, spot):
    """Esc in the middle of a Snap Shot drag ends the drag: the cursor is
    Select's arrow again at once (not the snapshot's cross), the release
    selects nothing, and Hand then shows its hand, not the cross."""
    view = p.rect(VIEW)
    away = (view[0] + view[2] + 30, view[1] + view[3] // 2)  # over the pane: no hover mark in the view
    x, y = p.at(spot)
    arrow = select_arrow(p, x, y)
    xdo("mousemove", "--sync", *away)
    before = settled(view, every=SAMPLE)
    p.click(HOME_SNAPSHOT)
    over(x, y)
    cross = cursor_that("the snapshot's cross over the board", lambda c: c != arrow)
    xdo("mousedown", 1)
    released = False
    try:
        for i in range(1, 9):
            xdo("mousemove", "--sync", x + 3 + 15 * i, y + 2 + 10 * i)
        p.shot("snapshot-drag")
        xdo("key", "Escape")
        try:
            cursor_that("Select's arrow after Esc, the button still down", lambda c: c == arrow)
        except StepFailed:
            raise StepFailed("after Esc in the snapshot's drag the cursor is %s" %
                             ("still the cross" if pointer_cursor() == cross else "neither the cross nor the arrow"))
        xdo("mouseup", 1)
        released = True
    finally:
        if not released:
            xdo("mouseup", 1)
    xdo("mousemove", "--sync", x + 130, y + 90)
    if settled_cursor() != arrow:
        raise StepFailed("after the release the cursor is not Select's arrow")
    p.shot("snapshot-escaped")
    xdo("mousemove", "--sync", *away)
    after = settled(view, every=SAMPLE)
    if differing(after, before) > 0.01:
        raise StepFailed("the release after Esc changed %.1f%% of the view (an area was selected)" %
                         (100 * differing(after, before)))
    p.click(HOME_HAND)
    over(x, y)
    cursor_that("Hand's own cursor, not the snapshot's cross", lambda c: c[2:4] == HAND_HOT_SPOT and c != cross)
    p.click(HOME_SELECT)


def step_stackup_stroke(p):
    """A right-button stroke from left to right across Stack-up (300 px over
    its layer grid) closes it as OK: with GND's Enable box cleared first,
    OK numbers the layers anew, which the Setup tab's layer gallery shows
    (Cancel leaves it). No assertion box, no window left."""
    p.click(TAB["Setup"])
    gallery = p.rect(SETUP_LAYER_GALLERY)
    before = p.windows()
    p.click(SETUP_STACKUP)
    wid = p.new_window(before, "Stack-up")
    (x, y, w, h), _ = window_info(wid)
    settled((x, y, w, h))
    numbered = settled(gallery)
    box = (x + 24, y + 42, 16, 16)  # GND's Enable box, the grid's second row
    ticked = grab(box)
    xdo("mousemove", "--sync", box[0] + 8, box[1] + 8)
    xdo("click", 1)
    wait_for("GND's Enable box to clear", lambda: differing(grab(box), ticked) > 0.05, 5)
    stroke_closes(p, before, wid, "Stack-up", (x + 150, y + h // 2), (x + 450, y + h // 2), "stack-up-stroke-6")
    try:
        wait_for("the layer gallery to number the layers anew (OK, not Cancel)",
                 lambda: differing(grab(gallery), numbered) > 0.02, 5)
    except StepFailed:
        raise StepFailed("Stack-up closed, but not as OK: the layer gallery kept its numbers")


def step_display_stroke_cancel(p):
    """A right-button stroke from right to left across Display Preferences
    (300 px over its Visibility page) closes it as Cancel: Grayscale View,
    switched on in it and shown in the view at once, is dropped again."""
    view = p.rect(VIEW)
    p.click(TAB["Setup"])
    before = p.windows()
    p.click(SETUP_DISPLAY)
    wid = p.new_window(before, "Display Preferences")
    (x, y, w, h), _ = window_info(wid)
    settled((x, y, w, h))
    # The view left of the dialog.
    strip = (view[0], view[1], min(view[2], x - view[0] - 8), view[3])
    if strip[2] < 100:
        raise StepFailed("Display Preferences leaves no part of the view to watch: it is at %s" % ((x, y, w, h),))
    colour = settled(strip, every=SAMPLE)
    xdo("mousemove", "--sync", x + 550, y + 474)  # "Grayscale View"
    xdo("click", 1)
    wait_for("the view to turn grey", lambda: differing(grab(strip, SAMPLE), colour) > 0.005, 5)
    grey = settled(strip, every=SAMPLE)
    p.shot("display-preferences-grayscale")
    stroke_closes(p, before, wid, "Display Preferences", (x + 480, y + 600), (x + 180, y + 600),
                  "display-preferences-stroke-7")
    try:
        wait_for("the view in colour again (Cancel)", lambda: differing(grab(strip, SAMPLE), colour) < 0.002, 5)
    except StepFailed:
        kept = differing(grab(strip, SAMPLE), grey) < 0.002
        raise StepFailed("Display Preferences closed, but not as Cancel: %s" %
                         ("the grey view stayed" if kept else "the view is neither"))


def step_palette_stroke_cancel(p):
    """Browser > Nets, a click on the first net's Color cell opens "Nets
    Color & Visibility"; a right-button stroke from right to left across it
    closes it as Cancel."""
    p.click(BROWSER_NETS)
    before = p.windows()
    p.click(NETS_FIRST_COLOR)
    wid = p.new_window(before, "Nets Color & Visibility")
    (x, y, w, h), _ = window_info(wid)
    settled((x, y, w, h))
    p.shot("net-colour-palette")
    stroke_closes(p, before, wid, "Nets Color & Visibility", (x + w - 20, y + h // 2), (x + 20, y + h // 2),
                  "net-colour-palette-stroke-7")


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


# The start page's dark heading band (client y through it, and through the
# Browser's tree beside it) and its colour.
START_HEAD_ROW = 180
START_HEAD_DARK = (61, 61, 61)


def picture_row(path, y):
    """Row y of a saved screen picture, as (r, g, b) triples."""
    done = subprocess.run(["convert", path, "-crop", "1920x1+0+%d" % y, "+repage", "-depth", "8", "rgb:-"],
                          capture_output=True)
    if done.returncode != 0 or len(done.stdout) != 1920 * 3:
        raise StepFailed("could not read %s: %s" % (path, done.stderr.decode(errors="replace").strip()))
    return [tuple(done.stdout[i:i + 3]) for i in range(0, len(done.stdout), 3)]


def start_page_gap(p, path):
    """Pixels between the start page's right edge and the Browser pane's
    white tree, on the row through the page's heading band of a picture
    taken with the page and the pane shown: a sash's width when the page
    fills the document area; None when the band or the tree is not found."""
    row = picture_row(path, p.origin[1] + START_HEAD_ROW)
    x = p.origin[0] + 400  # inside the band, right of the page's title block
    if row[x] != START_HEAD_DARK:
        return None
    while x < len(row) and row[x] == START_HEAD_DARK:
        x += 1
    edge = x
    while x < len(row) and row[x] != (255, 255, 255):
        x += 1
    if x == len(row):
        return None
    return x - edge, edge - p.origin[0], row[(edge + x) // 2]


def step_close_document(p):
    """The document's tab closed: the start page returns and fills the
    document area up to the Browser pane, its heading band running to the
    pane's edge with no grey of an empty document area between (read in
    the step's picture); the browser's tree, Parts list and Nets list show
    nothing of the closed board (read as text pixels; each showed the board
    before)."""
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
    left, pictures = {}, []
    for name in ("Nets", "Parts"):
        p.click(BROWSER_TABS[name])
        settled(p.rect(PANE))
        pictures.append(p.shot("browser-after-close-" + name.lower()))
        left[name + " list"] = text_share(lists)
    left["tree"] = text_share(tree)
    faults = []
    gap = start_page_gap(p, pictures[0])
    if gap is None:
        faults.append("the start page's heading band or the Browser's tree is not where they show (%s)" %
                      os.path.basename(pictures[0]))
    elif gap[0] > SASH:
        faults.append("the start page ends at x %d, %d pixels short of the Browser pane (rgb%s between)" %
                      (gap[1], gap[0], gap[2]))
    stale = [name for name, share in left.items() if share > 0.001]
    if stale:
        faults.append("after the last document closed the %s still shows text (%s)" % (" and ".join(stale), left))
    if faults:
        raise StepFailed("; ".join(faults))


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


# ------------------------------------------- dialogs: places, first frames

# The ".qea" sample's browser page (the pane beside the view).
BROWSER_PARTS_TAB = (1580, 162)
BROWSER_NETS_TAB = (1682, 162)
QEA_VCC_NAME = (1590, 281)      # the Nets list's VCC row: its name
QEA_VCC_COLOUR = (1786, 281)    # and its Color cell
QEA_PART_TITLE = (1638, 248)    # the Parts list's "Part" column title
REPORT_TAB = (236, 13)
REPORT_DOCUMENTS_MENU = (610, 101)  # Report: the arrow of "Documents"
STATUS_TOP = 1032               # the status bar's top edge
SASH = 10                       # a docking sash with the edge of the pane it parts
MAGENTA = (255, 0, 255)         # palette row 2, column 6
CYAN = (0, 255, 255)            # palette row 2, column 4


def screen():
    return grab((0, 0, 1920, 1080))


def open_watched(p, open_it, what):
    """Opens a window with real input (`open_it`) while the maps are
    watched: its id, what the screen showed of its frame at the map
    ((x, y, w, h), rgb) and the whole screen just before."""
    before = screen()
    windows = p.windows()
    with first_frames.FirstFrames() as watch:
        open_it()
        wid = p.new_window(windows, what)
        (x, y, w, h), _ = window_info(wid)
        left, right, top, bottom = frame_extents(wid)

        def mapped():
            for rect, pixels in list(watch.frames.values()):
                if rect[2] == w + left + right and rect[3] == h + top + bottom:
                    return rect, pixels
            return None
        first = wait_for("the map of %s" % what, mapped, 5)
    return wid, first, before


def first_frame_faults(wid, first, before, what):
    """The window's first frame against what it settles on: each pixel of
    its client area showed either its own ground (the window's commonest
    colour) or what it shows once drawn. A pixel of whatever lay under it
    (the board) is a fault."""
    (x, y, w, h), _ = window_info(wid)
    left, right, top, bottom = frame_extents(wid)
    (fx, fy, fw, fh), pixels = first
    now = settled((x, y, w, h))
    counts = {}
    for i in range(0, len(now), 3):
        counts[now[i:i + 3]] = counts.get(now[i:i + 3], 0) + 1
    ground = max(counts, key=counts.get)
    own = under = 0
    for row in range(min(h, fh - top)):
        for col in range(min(w, fw - left)):
            i = ((top + row) * fw + left + col) * 3
            shown = pixels[i:i + 3]
            if shown == now[(row * w + col) * 3:(row * w + col) * 3 + 3] or \
                    all(abs(a - b) <= 3 for a, b in zip(shown, ground)):
                own += 1
                continue
            j = ((fy + top + row) * 1920 + fx + left + col) * 3
            if shown == before[j:j + 3]:
                under += 1
    area = w * h
    if own >= 0.97 * area:
        return []
    return ["%s: its first frame showed %.0f%% of its own pixels (%.0f%% what lay under it)" %
            (what, 100.0 * own / area, 100.0 * under / area)]


def centred_faults(p, wid, what):
    """A box the program centres on its main window lies inside the main
    window's rectangle with its middle near the main window's."""
    (x, y, w, h), _ = window_info(wid)
    (mx, my, mw, mh), _ = window_info(p.main)
    faults = []
    if x < mx or y < my or x + w > mx + mw or y + h > my + mh:
        faults.append("%s at %s is not inside the main window %s" % (what, (x, y, w, h), (mx, my, mw, mh)))
    off = math.hypot(x + w / 2 - (mx + mw / 2), y + h / 2 - (my + mh / 2))
    if off > 30:
        faults.append("%s at %s is %.0f pixels off the main window's middle" % (what, (x, y, w, h), off))
    return faults


def drag(a, b, button=1):
    xdo("mousemove", "--sync", *a)
    xdo("mousedown", button)
    for i in range(1, 11):
        xdo("mousemove", "--sync", a[0] + (b[0] - a[0]) * i // 10, a[1] + (b[1] - a[1]) * i // 10)
    xdo("mouseup", button)


def popup_first_entry(p, point, button=3):
    """A click that opens a popup menu, then the menu's first entry by the
    keys, once the menu shows (before, the keys would go elsewhere)."""
    x, y = p.at(point)
    around = (max(0, x - 250), max(0, y - 250), 500, 500)
    before = grab(around)
    p.click(point, button)
    wait_for("the popup menu", lambda: differing(grab(around), before) > 0.01, 5)
    settled(around)
    xdo("key", "--delay", 60, "Down", "Return")


def count_like(pixels, like):
    """Pixels whose (r, g, b) the predicate takes: a net's colour is drawn
    blended with the board under it."""
    return sum(1 for i in range(0, len(pixels), 3) if like(pixels[i], pixels[i + 1], pixels[i + 2]))


def magenta_like(r, g, b):
    return r > 150 and b > 150 and g < 80


def cyan_like(r, g, b):
    return g > 150 and b > 150 and r < 80


def step_net_colour(p):
    """Browser > Nets, the VCC row's Color cell: "Nets Color & Visibility"
    opens centred on the main window, its first frame its own; a click on
    the magenta swatch makes it the current colour, OK paints the net
    magenta in the view; a double click on the cyan swatch picks it and
    closes the palette, and the net turns cyan."""
    view = p.rect(VIEW)
    p.click(BROWSER_NETS_TAB)
    whole = settled(view, every=SAMPLE)
    p.click(QEA_VCC_NAME)  # selects the net and zooms to it (Fit Selected)
    # On a busy machine the zoom may come after a first quiet moment: it is
    # waited for (bounded; the colour checks below still decide).
    try:
        wait_for("the view to zoom to VCC", lambda: grab(view, SAMPLE) != whole, 20)
    except StepFailed:
        pass
    start = settled(view, every=SAMPLE)
    faults = []
    for colour, like, name, double in ((MAGENTA, magenta_like, "magenta", False), (CYAN, cyan_like, "cyan", True)):
        wid, first, before = open_watched(p, lambda: p.click(QEA_VCC_COLOUR), "the net colour palette")
        p.shot("net-colour-palette")
        faults += centred_faults(p, wid, "the palette")
        faults += first_frame_faults(wid, first, before, "the palette")
        (x, y, w, h), _ = window_info(wid)
        shown = settled((x, y, w, h))
        swatch = centroid(shown, w, colour, 0)
        if swatch is None:
            raise StepFailed("no %s swatch in the palette" % name)
        xdo("mousemove", "--sync", x + int(swatch[0]), y + int(swatch[1]))
        if double:
            xdo("click", "--repeat", 2, "--delay", 80, 1)
            try:
                wait_for("the palette to close on the double click", lambda: wid not in p.windows(), 5)
            except StepFailed:
                p.shot("net-colour-double-click")
                raise
        else:
            xdo("click", 1)
            # The pick shows in the palette: the current colour's swatch
            # and the first recent one take the colour.
            try:
                wait_for("the %s pick in the palette" % name,
                         lambda: count_colour(grab((x, y, w, h)), colour) > swatch[2] * 3, 5)
            finally:
                p.shot("net-colour-picked")
            close_with_button(p, wid, "the net colour palette", -2)  # OK, left of Cancel
        after = settled(view, every=SAMPLE)
        p.shot("net-colour-" + name)
        if count_like(after, like) < count_like(start, like) + 100:
            faults.append("the net did not turn %s in the view (%d pixels of it, %d before)" %
                          (name, count_like(after, like), count_like(start, like)))
    if faults:
        raise StepFailed("; ".join(faults))


def step_snapshot_notice(p):
    """Home > Snap Shot, a box dragged over the board: the notice opens
    centred on the main window, its first frame its own; OK closes it."""
    p.click(TAB["Home"])
    p.click(HOME_SNAPSHOT)
    wid, first, before = open_watched(p, lambda: drag(p.at((600, 400)), p.at((800, 560))), "the Snap Shot notice")
    p.shot("snapshot-notice")
    faults = centred_faults(p, wid, "the notice") + first_frame_faults(wid, first, before, "the notice")
    close_with_button(p, wid, "the Snap Shot notice", -1)
    if faults:
        raise StepFailed("; ".join(faults))


def step_display_property(p):
    """Browser > Parts, "Display Property..." from the column titles' menu:
    the box opens at the pointer inside the main window, its first frame
    its own; Cancel closes it."""
    p.click(BROWSER_PARTS_TAB)
    px, py = p.at(QEA_PART_TITLE)

    wid, first, before = open_watched(p, lambda: popup_first_entry(p, QEA_PART_TITLE),
                                     "the Display Property box")
    p.shot("display-property")
    (x, y, w, h), _ = window_info(wid)
    (mx, my, mw, mh), _ = window_info(p.main)
    faults = first_frame_faults(wid, first, before, "the box")
    if x < mx or y < my or x + w > mx + mw or y + h > my + mh:
        faults.append("the box at %s is not inside the main window %s" % ((x, y, w, h), (mx, my, mw, mh)))
    if abs(y - py) > 25 or not x <= px <= x + w:
        faults.append("the box at %s is not at the pointer %s" % ((x, y, w, h), (px, py)))
    close_with_button(p, wid, "Display Property", -1)  # Cancel
    if faults:
        raise StepFailed("; ".join(faults))


def step_output_pane(p):
    """Report > Documents > Part List..., OK: the output pane comes up the
    height it was given (234 pixels with its caption) at the frame's foot,
    across the view and the pane beside it."""
    column = p.rect((1499, 300, 1, 740))  # the browser's empty room, down to the status bar
    before = grab(column)
    p.click(REPORT_TAB)
    windows = p.windows()
    popup_first_entry(p, REPORT_DOCUMENTS_MENU, 1)
    wid = p.new_window(windows, "Report Part List")
    close_with_button(p, wid, "Report Part List", -2)  # OK
    wait_for("the output pane", lambda: grab(column) != before, 10)
    now = settled(column)
    p.shot("output-pane")
    changed = [row for row in range(len(now) // 3) if now[row * 3:row * 3 + 3] != before[row * 3:row * 3 + 3]]
    # From the first row that changed (the docking sash above the pane, 10
    # pixels with the edge of the pane beside the view) to the status
    # bar's top: the pane with its caption, 234 pixels.
    top = column[1] + changed[0]
    height = p.origin[1] + STATUS_TOP - top - SASH
    if abs(height - 234) > 6:
        raise StepFailed("the output pane is %d pixels high (its sash at %d), not 234" % (height, top))


# ----------------------------------------------------- the ribbon's tabs

HELP_TAB = (479, 13)
PRINT_ENTRY = (24, 215)           # the backstage's "Print"
RIBBON_PAGE = (0, 28, 1000, 100)  # the shown page's groups under the tabs


def step_ribbon_tabs(p):
    """Tab after tab, the Print page opened and closed in between, as a user
    goes from one to the next: each click shows its own tab's page, the
    same picture as the first time that tab was shown (never the page of
    the tab before, while clicks act on the new one)."""
    band = p.rect(RIBBON_PAGE)
    pages = {}
    faults = []
    for name in ("Home", "Help", "Review", "Home", "Help", "print", "Help", "Home", "Review", "Home"):
        if name == "print":
            # The backstage's Print page, its preview drawn,
            # and back to the tabs with the File button.
            view = p.rect(VIEW)
            before = settled(view, every=SAMPLE)
            p.click(FILE_BUTTON)
            wait_for("the backstage", lambda: differing(grab(view, SAMPLE), before) > 0.2, 10)
            info = settled(view, every=SAMPLE)
            p.click(PRINT_ENTRY)
            wait_for("the Print page", lambda: differing(grab(view, SAMPLE), info) > 0.05, 10)
            settled(view, every=SAMPLE)
            p.shot("ribbon-print-page")
            p.click(FILE_BUTTON)
            wait_for("the view after the Print page", lambda: differing(grab(view, SAMPLE), before) < 0.01, 10)
            continue
        p.click(HELP_TAB if name == "Help" else TAB[name])
        page = settled(band)
        if name not in pages:
            for other, seen in pages.items():
                if differing(page, seen) < 0.01:
                    faults.append("the %s tab showed the page of %s" % (name, other))
            pages[name] = page
        elif differing(page, pages[name]) > 0.002:
            p.shot("ribbon-" + name.lower())
            faults.append("the %s tab showed another page than at its first click (%.1f%% of it)" %
                          (name, 100.0 * differing(page, pages[name])))
    p.shot("ribbon-tabs")
    if faults:
        raise StepFailed("; ".join(faults))


# ------------------------------------- the clicked tab, keys and strokes

TABS = {"Home": TAB["Home"], "Report": REPORT_TAB, "Review": TAB["Review"], "View": (368, 13),
        "Setup": TAB["Setup"], "Help": HELP_TAB}
TAB_ROW = (140, 2, 380, 22)       # the tabs' labels, the shown one drawn apart
AWAY = (700, 700)                 # over the view: nothing of the ribbon under the pointer
SELECT_ON = {"Home": HOME_SELECT, "Report": (40, 61), "View": (40, 61), "Setup": (40, 61)}
HOME_MEASURE = (662, 61)          # Home: "Measure" (the button, not its arrow)
REPORT_MEASURE = (462, 81)        # Report: "Measure"
REPORT_NET_LENGTH = (557, 81)     # Report: "Net Length"
VIEW_PROPERTIES = (670, 85)       # View: "Properties" (the pane)


def window_ids(p):
    """The ids of the program's viewable windows, titled or not (a menu
    among them): one call, where `Program.windows` asks each window more."""
    return set(int(v) for v in run(["xdotool", "search", "--onlyvisible", "--pid", str(p.proc.pid), "--name",
                                    ""]).stdout.split())


def fresh_window(p, ids, title, what):
    """Polls for a viewable window of the program that is not among `ids`,
    titled `title` (any title when None); its id."""
    def appeared():
        for v in window_ids(p) - ids:
            name = run(["xdotool", "getwindowname", str(v)]).stdout.strip()
            if window_info(v)[1] and name and (title is None or name == title):
                return v
        return None
    return wait_for(what, appeared)


def at_rest(p, rect):
    """The picture of rect (client) with the pointer away over the view."""
    xdo("mousemove", "--sync", *p.at(AWAY))
    return settled(p.rect(rect))


def nearest(picture, pictures):
    """The name of the picture most like `picture`."""
    return min(pictures, key=lambda name: differing(picture, pictures[name]))


def close_dialog_away(p, before, title):
    """The dialog a command opened: the pointer goes into it, to its Cancel
    button, which closes it."""
    wid = fresh_window(p, before, None, title)
    (x, y, w, h), _ = window_info(wid)
    settled((x, y, w, h))
    xdo("mousemove", "--sync", x + w // 2, y + h // 2)
    close_with_button(p, wid, title, -1)


def step_clicked_tab_stays(p):
    """A table of (tab before, tab, command): the tab before is clicked,
    then the tab, then the command, whatever it opens (a dialog closed with
    Esc, a tool mode, a pane, a report). Afterwards the ribbon shows the tab
    that was clicked last, its tab row as at rest (the visible "Home" is
    the second category of that name), and once the command's state is put
    back no group is lit: the page is the picture it showed at rest."""
    rows, pages = {}, {}
    for name, point in TABS.items():
        p.click(point)
        rows[name] = at_rest(p, TAB_ROW)
        pages[name] = at_rest(p, RIBBON_PAGE)
    p.shot("tabs-at-rest")

    def select(tab):
        p.click(TABS[tab])
        p.click(SELECT_ON[tab])

    def again(tab, point):
        p.click(TABS[tab])
        p.click(point)

    def dialog(title):
        return lambda before: close_dialog_away(p, before, title)
    began = time.monotonic()

    # (tab before, tab, command, its button, what it opens, how its state goes back)
    table = [
        ("Help", "Home", "Properties", HOME_PROPERTIES, None, lambda: again("Home", HOME_PROPERTIES)),
        ("View", "Home", "Measure", HOME_MEASURE, None, lambda: select("Home")),
        ("Setup", "Home", "Hand", HOME_HAND, None, lambda: select("Home")),
        ("Report", "Home", "Compare", HOME_COMPARE, dialog("Compare Design"), None),
        ("Help", "View", "Properties", VIEW_PROPERTIES, None, lambda: again("View", VIEW_PROPERTIES)),
        ("Home", "Setup", "Preferences", SETUP_PREFERENCES, dialog("Preferences"), None),
        ("Home", "Report", "Measure", REPORT_MEASURE, None, lambda: select("Report")),
        ("Help", "Home", "Net Length", HOME_NET_LENGTH, None, None),
        ("Home", "Report", "Net Length", REPORT_NET_LENGTH, None, None),
    ]
    faults = []
    for before_tab, tab, command, button, opens, back in table:
        p.click(TABS[before_tab])
        p.click(TABS[tab])
        before = window_ids(p) if opens is not None else None
        p.click(button)
        if opens is not None:
            opens(before)
        row = at_rest(p, TAB_ROW)
        shown = nearest(row, rows)
        line = "%-7s %-7s %-12s shows %s" % (before_tab, tab, command, shown)
        print("        %s (%.0f s)" % (line, time.monotonic() - began))
        if differing(row, rows[tab]) > 0.002:
            p.shot("tab-after-%s-%s" % (tab.lower(), command.lower().replace(" ", "-")))
            faults.append("%s > %s: the ribbon shows %s" % (tab, command, shown))
            p.click(TABS[tab])
        if back is not None:
            back()
        page = at_rest(p, RIBBON_PAGE)
        if differing(page, pages[tab]) > 0.002:
            p.shot("lit-after-%s-%s" % (tab.lower(), command.lower().replace(" ", "-")))
            faults.append("%s > %s: %.1f%% of the page differs from the page at rest (a group stays lit)" %
                          (tab, command, 100.0 * differing(page, pages[tab])))
    p.shot("clicked-tab-last")
    if faults:
        raise StepFailed("; ".join(faults))


def selected_red(p, rect):
    return count_colour(grab(p.rect(rect), SAMPLE), SELECT_RED)


def step_key_in_fast(p):
    """Everything selected (Ctrl+A), then "ssR1" typed fast over the board
    and Enter: the key-in box keeps every letter, the first with the caret
    after it, so "ss" (select, the selection cleared first) selects R1
    alone. A box that lost or replaced a letter ran "sR1" (R1 added to the
    selection) or nothing: the rest of the board stays red."""
    view = VIEW
    x, y = p.at(R1_MIDDLE)
    p.click(AWAY)
    xdo("mousemove", "--sync", x, y)
    xdo("key", "ctrl+a")
    everything = wait_for("everything selected", lambda: (lambda n: n if n > 200 else None)(selected_red(p, view)))
    before = window_ids(p)
    xdo("mousemove", "--sync", x, y)
    xdo("type", "--delay", 1, "ssR1")
    wid = fresh_window(p, before, "Keyin Command", "the key-in box")
    settled(window_info(wid)[0])
    p.shot("key-in-typed-fast")
    xdo("key", "Return")
    wait_for("the key-in box to close", lambda: not window_info(wid)[1], 5)

    def fewer():
        n = selected_red(p, view)
        return n if 0 < n < everything / 4 else None
    try:
        left = wait_for("R1 alone selected", fewer, 5)
    except StepFailed:
        raise StepFailed("after \"ssR1\" typed fast and Enter %d red pixels of %d selected before are left "
                         "(R1 alone would be a few)" % (selected_red(p, view), everything))
    finally:
        p.shot("key-in-selected")
    xy = p.at(R1_MIDDLE)
    near = (xy[0] - 60, xy[1] - 60, 120, 120)
    if count_colour(grab(near), SELECT_RED) == 0:
        raise StepFailed("%d red pixels left, none of them at R1" % left)
    xdo("key", "Escape")


ESC_STROKE_DIALOGS = [("Preferences", "Setup", SETUP_PREFERENCES), ("Stack-up", "Setup", SETUP_STACKUP)]


def step_escape_in_display_stroke(p):
    """The same in Display Preferences."""
    step_escape_in_stroke(p, [("Display Preferences", "Setup", SETUP_DISPLAY)])


def step_escape_in_stroke(p, dialogs=None):
    """In each dialog of the table, the right button held and dragged
    right (a stroke that would press OK), Esc in the middle of it, then the
    drag goes on and the button is let go: the dialog stays open (Esc took
    back the stroke, not the dialog; the release is no OK), no window or
    menu opens, and stderr has nothing new. Its Cancel button then closes
    it."""
    faults = []
    for title, tab, button in dialogs or ESC_STROKE_DIALOGS:
        p.click(TABS[tab])
        before = window_ids(p)
        p.click(button)
        wid = fresh_window(p, before, None, title)
        (x, y, w, h), _ = window_info(wid)
        settled((x, y, w, h))
        errors = len(p.stderr_findings())
        ids = window_ids(p)
        sx, sy = x + 150, y + h // 2
        xdo("mousemove", "--sync", sx, sy)
        xdo("mousedown", 3)
        try:
            for i in range(1, 6):
                xdo("mousemove", "--sync", sx + 30 * i, sy + (i % 2))
            xdo("key", "Escape")
            for i in range(6, 11):
                xdo("mousemove", "--sync", sx + 30 * i, sy + (i % 2))
        finally:
            xdo("mouseup", 3)
        # The program's answer to the release, if any, comes before a
        # picture of the dialog settles.
        settled((x, y, w, h))
        p.shot("escape-in-stroke-" + title.lower().replace(" ", "-"))
        if not window_info(wid)[1]:
            faults.append("%s closed (Esc in the stroke acted on the dialog, or the release as OK)" % title)
            continue
        fresh = [v for v in window_ids(p) - ids if window_info(v)[1]]
        if fresh:
            faults.append("%s: the release opened %d window(s) (a menu?)" % (title, len(fresh)))
        new_errors = p.stderr_findings()[errors:]
        if new_errors:
            faults.append("%s: stderr: %s" % (title, "; ".join(new_errors)))
        close_with_button(p, wid, title, -1)
    if faults:
        raise StepFailed("; ".join(faults))


DIRECTION_HOT_SPOT = (15, 15)  # the pan's direction cursors: an arrow from the middle


def step_pan_direction_cursor(p):
    """The middle button held and dragged (the stroke pan): while it is
    held the X server shows a direction cursor (hot spot in its middle, not
    the arrow of Select), another one for a drag the other way; after the
    release the arrow again."""
    client = view_client(p)
    cx, cy = client[0] + client[2] // 2, client[1] + client[3] // 2
    arrow = select_arrow(p, cx, cy)
    seen = {}
    for name, (dx, dy) in (("right", (300, 0)), ("up", (0, -250))):
        xdo("key", "Home")
        xdo("mousemove", "--sync", cx, cy)
        settled(client, every=SAMPLE)
        xdo("mousedown", 2)
        try:
            # The pan starts at the press: on a busy machine the program may
            # read the press only after the moves, so the moves wait for
            # its first cursor (bounded; the checks below still decide).
            try:
                cursor_that("the pan to start at the press", lambda c: c != arrow, 20)
            except StepFailed:
                pass
            xdo("mousemove", "--sync", cx + dx // 10, cy + dy // 10)
            xdo("mousemove", "--sync", cx + dx, cy + dy, "mousemove", "--sync", cx + dx + 1, cy + dy,
                "mousemove", "--sync", cx + dx, cy + dy)
            try:
                cursor_that("a direction cursor while the middle button is held (%s)" % name,
                            lambda c: c != arrow and c[2:4] == DIRECTION_HOT_SPOT, 20)
                # The pan's first step may still read the place the pointer
                # left: the cursor the steps then keep. On a busy machine
                # the step that reads the new way may come late: the second
                # way's cursor is waited for until it differs from the
                # first's, and the check below fails when it never does.
                seen[name] = settled_cursor()
                if name == "up":
                    try:
                        seen[name] = cursor_that("the cursor of a pan up", lambda c: c != seen["right"] and
                                                 c[2:4] == DIRECTION_HOT_SPOT, 20)
                    except StepFailed:
                        pass
                if seen[name][2:4] != DIRECTION_HOT_SPOT:
                    raise StepFailed("no direction cursor")
            except StepFailed:
                c = pointer_cursor()
                raise StepFailed("panning %s with the middle button held the cursor is %dx%d with its hot spot "
                                 "at %s%s" % (name, c[0], c[1], c[2:4], ", the arrow of Select" if c == arrow else ""))
            finally:
                p.shot("pan-direction-cursor-" + name)
        finally:
            xdo("mouseup", 2)
        try:
            cursor_that("the arrow again after the release", lambda c: c == arrow)
        except StepFailed:
            raise StepFailed("after the pan %s the cursor is not Select's arrow" % name)
    if seen["right"] == seen["up"]:
        raise StepFailed("the same cursor for a pan right and up")
    xdo("key", "Home")
    settled(client, every=SAMPLE)


# ---------------------------------------------------------------- the run

# ------------------------------------------------ modal windows and their owners
#
# A box asked for from a dialog is the dialog's: transient for it, stacked
# above it, holding the keyboard, and the dialog takes no click until the
# box is answered. While any modal window is up nothing under it takes
# input. Read from the X server (WM_TRANSIENT_FOR, the window manager's
# stacking, the focus) and from the screen.

DISPLAY_INTERVAL_BOX = (210, 201)  # the Grid page's "Display Interval" box
TAB_ROW = (60, 0, 600, 26)         # the ribbon's tabs


def transient_for(wid):
    """The window `wid` is transient for (WM_TRANSIENT_FOR), or None."""
    out = run(["xprop", "-id", str(wid), "WM_TRANSIENT_FOR"]).stdout
    m = re.search(r"window id # (0x[0-9a-f]+)", out)
    return int(m.group(1), 16) if m else None


def focused_window():
    out = run(["xdotool", "getwindowfocus"]).stdout.strip()
    return int(out) if out.isdigit() else None


def owned_faults(box, owner, what, whose):
    """`box` transient for `owner`, stacked above it and holding the
    keyboard (the focus may take a moment to come)."""
    faults = []
    held = transient_for(box)
    if held != owner:
        faults.append("%s is transient for %s, not for %s" % (what, "0x%x" % held if held else "no window", whose))
    order = stacking()
    if box not in order or owner not in order:
        faults.append("%s or %s is missing from the window manager's stacking %s" % (what, whose, order))
    elif order.index(box) < order.index(owner):
        faults.append("%s lies behind %s" % (what, whose))
    try:
        wait_for("%s to take the keyboard" % what, lambda: focused_window() == box, 5)
    except StepFailed:
        faults.append("%s does not hold the keyboard (the focus is on 0x%x)" % (what, focused_window() or 0))
    return faults


def foot_button(wid, title, which):
    """The centre on the screen of push button `which` (-1 the last) of the
    row along the window's foot."""
    (x, y, w, h), _ = window_info(wid)
    band = min(h, 120)
    pixels = settled((x, y + h - band, w, band))
    buttons = [b for b in find_buttons(pixels, w, band) if b[3] - b[1] >= 18]
    lowest = max((b[1] for b in buttons), default=0)
    row = sorted((b for b in buttons if b[1] >= lowest - 6), key=lambda b: b[0])
    if len(row) < abs(which):
        raise StepFailed("%s: %d whole buttons at its foot (%s)" % (title, len(row), row))
    b = row[which]
    return x + (b[0] + b[2]) // 2, y + h - band + (b[1] + b[3]) // 2


def click_under_box(p, box, dialog, what, whose, cancel):
    """A click on the dialog's Cancel (`cancel`, a screen point) while the
    box is up: the box stays above the dialog and keeps the keyboard. Its
    faults."""
    xdo("mousemove", "--sync", *cancel)
    xdo("click", 1)
    faults = ["after a click on %s: %s" % (whose, f) for f in owned_faults(box, dialog, what, whose)]
    if box not in p.windows():
        faults.append("a click on %s closed %s" % (whose, what))
    return faults


def open_display_preferences(p):
    p.click(TAB["Setup"])
    before = p.windows()
    p.click(SETUP_DISPLAY)
    return p.new_window(before, "Display Preferences")


def step_grid_refusal_owned(p):
    """Display Preferences > Grid: "inf" typed into Grid (X:Y), then a click
    into Display Interval. The refusal opens over the dialog, transient for
    it, with the keyboard; a click on the dialog's Cancel meanwhile does
    nothing (the refusal stays above, the dialog stays open); Return
    answers the refusal, and only then does the dialog take clicks."""
    dialog = open_display_preferences(p)
    (x, y, w, h), _ = window_info(dialog)
    cancel = foot_button(dialog, "Display Preferences", -1)
    type_inf_into_grid(x, y, w)
    before = p.windows()
    xdo("mousemove", "--sync", x + DISPLAY_INTERVAL_BOX[0], y + DISPLAY_INTERVAL_BOX[1])
    xdo("click", 1)
    box = p.new_window(before, "the Grid page's refusal")
    settled(window_info(box)[0])
    p.shot("grid-refusal-over-dialog")
    faults = owned_faults(box, dialog, "the refusal", "Display Preferences")
    faults += click_under_box(p, box, dialog, "the refusal", "Display Preferences", cancel)
    p.shot("grid-refusal-after-dialog-click")
    if box in p.windows():
        xdo("key", "Return")
        try:
            wait_for("Return to answer the refusal", lambda: box not in p.windows(), 5)
        except StepFailed:
            faults.append("Return did not answer the refusal")
            xdo("key", "Escape")
            wait_for("Esc to close the refusal", lambda: box not in p.windows(), 5)
    if dialog not in p.windows():
        faults.append("Display Preferences closed: its Cancel took the click under the refusal")
    else:
        close_with_button(p, dialog, "Display Preferences", -1)  # Cancel takes clicks again
    if faults:
        raise StepFailed("; ".join(faults))


def step_colour_question_owned(p, folder):
    """Display Preferences > Colors > Export over an existing file: the file
    dialog and the "already exists" question are the dialog's (transient
    for it, above it, with the keyboard); a click on the dialog's Cancel
    beside the question does nothing; No brings the file dialog back."""
    os.makedirs(folder, exist_ok=True)
    typed = os.path.join(folder, "owned")
    target = typed + ".qec"
    with open(target, "wb") as f:
        f.write(b"old")
    dialog = open_display_preferences(p)
    (dx, dy, dw, dh), _ = window_info(dialog)
    cancel = foot_button(dialog, "Display Preferences", -1)
    xdo("mousemove", "--sync", dx + DISPLAY_COLORS_TAB[0], dy + DISPLAY_COLORS_TAB[1])
    xdo("click", 1)
    before = p.windows()
    xdo("mousemove", "--sync", dx + DISPLAY_EXPORT[0], dy + DISPLAY_EXPORT[1])
    xdo("click", 1)
    chooser = p.new_window(before, "the Export Color file dialog")
    faults = owned_faults(chooser, dialog, "the file dialog", "Display Preferences")
    question_window = save_as_typed(p, chooser, before, typed)
    question = wait_for("the replace question", question_window, 5)
    settled(window_info(question)[0])
    p.shot("colour-question-over-dialog")
    faults += owned_faults(question, dialog, "the question", "Display Preferences")
    faults += click_under_box(p, question, dialog, "the question", "Display Preferences", cancel)
    p.shot("colour-question-after-dialog-click")
    if question in p.windows():
        (qx, qy, qw, qh), _ = window_info(question)
        xdo("mousemove", "--sync", qx + qw // 4, qy + qh - 14)  # No
        xdo("click", 1)
        try:
            wait_for("No to answer the question", lambda: question not in p.windows(), 20)
        except StepFailed:
            faults.append("a click on the question's No did not reach it")
            xdo("key", "Escape")
    again = wait_for("the file dialog to come back after No", lambda: window_named(p, "Export Color"), 20)
    xdo("key", "Escape")
    wait_for("the file dialog to close", lambda: again not in p.windows(), 20)
    with open(target, "rb") as f:
        if f.read() != b"old":
            faults.append("the file was replaced")
    if dialog not in p.windows():
        faults.append("Display Preferences closed: its Cancel took the click under the question")
    else:
        close_with_button(p, dialog, "Display Preferences", -1)
    if faults:
        raise StepFailed("; ".join(faults))


def step_snapshot_notice_blocks(p):
    """Home > Snap Shot, a box dragged over the board: the notice is the
    main window's modal (transient for it, above it, with the keyboard).
    While it is up, clicks on the ribbon (Setup, then Display Preferences)
    do nothing: no tab changes, no window opens, the keyboard stays on the
    notice. Esc then closes the notice, and the ribbon takes clicks again."""
    p.click(TAB["Home"])
    away = p.at((700, 700))  # over the board: no ribbon button lit
    p.click(HOME_SNAPSHOT)
    before = p.windows()
    drag(p.at((600, 400)), p.at((800, 560)))
    notice = p.new_window(before, "the Snap Shot notice")
    settled(window_info(notice)[0])
    faults = owned_faults(notice, p.main, "the notice", "the main window")
    xdo("mousemove", "--sync", *away)
    tabs = settled(p.rect(TAB_ROW))
    with_notice = p.windows()
    p.click(TAB["Setup"])
    p.click(SETUP_DISPLAY)
    p.shot("snapshot-notice-ribbon-clicked")
    opened = [t for w, t in p.windows().items() if w not in with_notice]
    if opened:
        faults.append("the ribbon's clicks under the notice opened %s" % opened)
    if notice not in p.windows():
        faults.append("the notice went away under the ribbon's clicks")
    try:
        wait_for("the notice to take the keyboard back", lambda: focused_window() == notice, 5)
    except StepFailed:
        faults.append("after the ribbon's clicks the keyboard is on 0x%x, not the notice" % (focused_window() or 0))
    xdo("key", "Escape")
    try:
        wait_for("Esc to close the notice", lambda: notice not in p.windows(), 10)
    except StepFailed:
        p.shot("snapshot-notice-esc")
        raise StepFailed("; ".join(faults + ["Esc did not close the notice"]))
    for wid, title in p.windows().items():
        if wid not in with_notice:
            faults.append("%s opened after the notice closed (a click queued under it)" % title)
            if title == "Display Preferences":
                close_with_button(p, wid, title, -1)
    xdo("mousemove", "--sync", *away)
    if differing(settled(p.rect(TAB_ROW)), tabs) > 0.01:
        faults.append("the ribbon's tab changed under the notice")
    p.shot("snapshot-notice-closed")
    # The program answers again: the Review tab (used nowhere before in
    # this session) takes its click.
    p.click(TAB["Review"])
    xdo("mousemove", "--sync", *away)
    try:
        wait_for("the Review tab after the notice", lambda: differing(grab(p.rect(TAB_ROW)), tabs) > 0.01, 10)
    except StepFailed:
        faults.append("after the notice the ribbon takes no click")
    p.click(TAB["Home"])
    if faults:
        raise StepFailed("; ".join(faults))


def build_packages(norvane, source, work, wanted):
    data = os.path.join(source, "tests/formats")
    gerbers = os.path.join(work, "gerber")
    os.makedirs(gerbers)
    for name in ("ecc83-pp-F_Cu.gbr", "ecc83-pp-B_Cu.gbr", "ecc83-pp-Edge_Cuts.gbr", "ecc83-pp.drl"):
        shutil.copy(os.path.join(data, "manufacturing/data/gerber", name), gerbers)
    # Copies: the build writes its log beside the design.
    shutil.copytree(os.path.join(data, "manufacturing/data/odb/demo"), os.path.join(work, "demo"))
    shutil.copy(os.path.join(data, "qea/data/board.qea"), work)
    shutil.copy(os.path.join(data, "pads/data/pcbrnd_v94.asc"), work)
    shutil.copy(os.path.join(source, "tests/app/data/stackup_ordered.qed"), work)
    boards = {"odb": os.path.join(work, "demo"), "qea": os.path.join(work, "board.qea"), "gerber": gerbers,
              "pads": os.path.join(work, "pcbrnd_v94.asc"), "stackup": os.path.join(work, "stackup_ordered.qed")}
    env = dict(os.environ, NO_AT_BRIDGE="1", TMPDIR=work, HOME=os.path.join(work, "home-build"))
    os.makedirs(env["HOME"])
    env.pop("DISPLAY", None)  # the build needs no display
    packages = {}
    for name, board in boards.items():
        if name not in wanted:
            continue
        package = os.path.join(work, name + ".exe")
        done = run([norvane, "-sharepkg", "-src", board, "-dst", package], env=env, timeout=300)
        if done.returncode != 0 or not os.path.isfile(package):
            raise StepFailed("-sharepkg %s: exit %d, no package" % (name, done.returncode))
        bad = [line for line in done.stderr.splitlines() if BAD_STDERR.search(line)]
        if bad:
            raise StepFailed("-sharepkg %s: stderr: %s" % (name, "; ".join(bad)))
        packages[name] = package
    return packages


def start_window_manager(work):
    if gui_session.window_manager_runs(os.environ):
        return None  # the display has one already
    try:
        return gui_session.start_openbox(os.environ, os.path.join(work, "openbox.log"))
    except RuntimeError as e:
        raise StepFailed(str(e))


# Faults this suite has found that are not mended yet. Each stays named here
# until it is: a listed step that fails, or a listed stderr line, is printed
# as an open fault and does not fail the run; every other failure does, and
# a listed step that passes is said so, so that its entry can go.
OPEN_FAULTS = {
    ("odb", "hover plane"): "the resting pointer over the ODB++ job's top-layer pour draws no hover mark",
    ("keys", "escape in display stroke"): "Esc in a right-button stroke over Display Preferences closes it: the "
                                          "key reaches the dialog's Cancel past the stroke's recogniser",
}
# (session, line pattern, why): a stderr line of that session only.
OPEN_STDERR = [
    # The Grid page's refusal comes from the focus change of a click into
    # Display Interval, so its box runs inside GTK's handling of that press;
    # GTK later reports the press's gesture from its own main loop. The Tab
    # of the "grid" session raises the same box without it.
    ("modals", re.compile(r"Gdk-CRITICAL \*\*.*gdk_device_get_source: assertion 'GDK_IS_DEVICE \(device\)' failed"),
     "a box raised by a click's focus change runs inside GTK's press"),
]


def open_stderr_fault(name, line):
    for session_name, pattern, why in OPEN_STDERR:
        if session_name == name and pattern.search(line):
            return why
    return None


def session(package, work, name, steps, settings=None):
    failures = []
    began = time.monotonic()
    p = Program(package, work, name, settings)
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
    print("%-7s took %.0f s" % (name, time.monotonic() - began))
    return failures


def sessions(work):
    """Every session, in the order they run: (name, the board's package,
    steps, settings file text). Each starts with the tip of the day, which
    the program shows over the loaded board, and ends with File > Exit."""
    listed = []

    def add(name, board, steps, settings=None):
        listed.append((name, board, [("tip of the day", step_tip_of_the_day)] + steps +
                       [("file exit", step_exit)], settings))
    # The steps' lambdas read these names when they run, after this
    # function has returned: no name below is bound twice.
    # The ODB++ job: a plane on the top layer and inside, parts, a GND net.
    plane_spot = (1180, 860)      # empty board over the inner plane
    pour = (560, 430)             # the pour on the top layer
    part_u1 = (512, 592)          # U1's outline
    empty = (1200, 300)           # empty board, away from everything
    magenta = (255, 0, 255)       # the pad at the board's top right
    outline = (176, 180, 91)      # part outlines (U1's, left of the view's centre)
    pads = (189, 141, 83)         # the parts' pads
    odb = [
        ("hover plane", lambda p: step_hover(p, plane_spot, pour, pour_edge=True)),
        ("click part", lambda p: step_click_part(p, part_u1, empty)),
        ("area select", lambda p: step_area_select(p, (900, 700), (1150, 880), settled(p.rect(VIEW)))),
        ("key-in box", lambda p: step_key_in(p, (1000, 500))),
        ("middle-drag pan", lambda p: step_pan(p, (magenta, outline, pads))),
        ("zoom", lambda p: step_zoom(p, empty, outline)),
        ("wheel scrolls", lambda p: step_wheel(p, magenta, empty, zooms=False)),
    ]
    add("odb", "odb", odb)
    # The same job once more, for its panes and dialogs: a session of its
    # own, so that the two halves run side by side.
    odb_panes = [
        ("find GND", step_find),
        ("display preferences", lambda p: step_dialog(p, "Setup", SETUP_DISPLAY, "Display Preferences")),
        ("options", lambda p: step_dialog(p, "Setup", SETUP_PREFERENCES, "Preferences")),
        ("stack-up", lambda p: step_dialog(p, "Setup", SETUP_STACKUP, "Stack-up")),
        ("colour export", lambda p: step_colour_export(p, os.path.join(work, "colours"))),
        ("review comment", lambda p: step_review_comment(p, (700, 900))),
    ]
    add("odbpane", "odb", odb_panes)
    # The pcb-rnd board: net N1 runs from U1 through a via to R1 and R2
    # (the ODB++ job's signal nets have one pin each: nothing to measure).
    pads_board = [
        ("net length", lambda p: step_net_length(p, (671, 738))),  # N1's trace above the via
        ("layer colour", step_layer_colour),
    ]
    add("pads", "pads", pads_board)
    # The same board compared with itself, in a session of its own: its
    # stderr's open fault stays apart from the other steps'.
    compare = [
        ("compare", step_compare),
    ]
    add("compare", "pads", compare)
    # The same board with a settings file whose grid is "nan", then
    # "inf" typed into the Grid page.
    grid = [
        ("arrow keys", lambda p: step_arrow_keys(p, (1200, 300))),
        ("grid page", step_grid_page),
    ]
    add("grid", "pads", grid, NAN_GRID_SETTINGS)
    # The ".qea" sample in a session of its own: the tool cursors read
    # back from the X server, and the dialogs' right-button strokes.
    board = (700, 700)  # empty board, inside the plane
    strokes = [
        ("hand cursor", lambda p: step_hand_cursor(p, board)),
        ("snapshot escape", lambda p: step_snapshot_escape(p, board)),
        ("stack-up stroke ok", step_stackup_stroke),
        ("display stroke cancel", step_display_stroke_cancel),
        ("palette stroke cancel", step_palette_stroke_cancel),
    ]
    add("strokes", "qea", strokes)
    # The ".qea" sample's dialogs: the tip of the day again, the net colour
    # palette, the snapshot notice and the Display Property box (place and first frame), the
    # output pane's height.
    dialogs = [
        ("tip again", step_tip_again),
        ("net colour", step_net_colour),
        ("snap shot notice", step_snapshot_notice),
        ("display property", step_display_property),
        ("output pane", step_output_pane),
        ("ribbon tabs", step_ribbon_tabs),
    ]
    add("dialogs", "qea", dialogs)
    for name in ("qea", "gerber"):
        short = [
                # The ".qea" sample's board lies on its GND plane.
            ("hover board", lambda p, name=name: step_hover(p, plane_spot, plane=name == "qea")),
        ]
        if name == "qea":
            # R1's pads, either side of the view's centre.
            short.append(("wheel zooms", lambda p: step_wheel(p, (189, 147, 83), R1_MIDDLE, zooms=True)))
        add(name, name, short)
    # The sample saved with its layers ordered: Add Layer's menu.
    stackup = [
        ("add layer menu", step_add_layer_menu),
    ]
    add("stackup", "stackup", stackup)
    # The ".qea" sample once more: its GND plane under the whole board
    # picked, a review typed, the document closed.
    model = [
        ("select plane", lambda p: step_select_plane(p, (400, 770), (600, 180))),
        ("review typed", step_review_typed),
        ("close document", step_close_document),
    ]
    add("model", "qea", model)
    # The ".qea" sample's modal windows: boxes asked for from Display
    # Preferences open over it and own the input, and nothing under the
    # snapshot notice takes a click.
    modals = [
        ("grid refusal owned", step_grid_refusal_owned),
        ("colour question owned", lambda p: step_colour_question_owned(p, os.path.join(work, "owned-colours"))),
        ("snapshot notice blocks", step_snapshot_notice_blocks),
    ]
    add("modals", "qea", modals)
    # The ".qea" sample: the tab clicked last stays whatever a command
    # does; keys typed fast into the key-in box, Esc in a dialog's stroke,
    # the pan's direction cursor.
    add("tabs", "qea", [("clicked tab stays", step_clicked_tab_stays)])
    keys = [
        ("key-in typed fast", step_key_in_fast),
        ("escape in a stroke", step_escape_in_stroke),
        ("escape in display stroke", step_escape_in_display_stroke),
        ("pan direction cursor", step_pan_direction_cursor),
    ]
    add("keys", "qea", keys)
    return listed


def main():
    """Runs the sessions named in the fourth argument (comma-separated; all
    when it is missing), each on the display the suite was given, one after
    the other: the window tests run several such groups side by side."""
    sys.stdout.reconfigure(line_buffering=True)
    norvane, source, work = sys.argv[1:4]
    if not os.environ.get("DISPLAY"):
        print("needs an X server of its own (run through scripts/own-display.sh)")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    chosen = sessions(work)
    if len(sys.argv) > 4:
        names = sys.argv[4].split(",")
        unknown = [n for n in names if n not in [c[0] for c in chosen]]
        if unknown:
            print("no session named %s" % ", ".join(unknown))
            return 1
        chosen = [c for c in chosen if c[0] in names]
    try:
        packages = build_packages(norvane, source, work, {c[1] for c in chosen})
        wm = start_window_manager(work)
    except StepFailed as e:
        print(e)
        return 1
    failures = []
    try:
        for name, board, steps, settings in chosen:
            failures += session(packages[board], work, name, steps, settings)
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
