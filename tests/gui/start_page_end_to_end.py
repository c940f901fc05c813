#!/usr/bin/env python3
"""The start page as a user meets it, driven by real pointer events under a
window manager.

A share package of the ".qea" sample is started with "Do not show page on
startup" ticked in the user's settings file. Checked on the screen:
- from the window's first picture until the board has loaded, the start
  page never shows (neither its caption nor its coloured bands);
- a real click on the document tab's close button closes the last
  document, and the start page comes back, its caption "Start Page - ..."
  and its box as the settings in force have it: an opened document's
  record carries the viewer settings it was saved with, the box's among
  them, and they stay in force after it closes (only the tip of the day's
  start-up choice is kept from the user's file). The package was built
  with the box unticked, so it shows unticked;
- a real click on the box ticks it and a second unticks it, and the
  settings file follows each.
A picture of each step stays in <work>/steps.

The helpers for the screen and the pointer are the user suite's
(user_end_to_end.py): grabs with ImageMagick's import, xdotool, polled
waits with a limit.

Arguments: the norvane program, the source folder, a scratch folder.
"""
import os
import re
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import user_end_to_end  # noqa: E402
from user_end_to_end import (StepFailed, end_process, grab, run, start_window_manager, viewable_windows,  # noqa: E402
                             wait_for, window_info)

# Places relative to the main window's client area (1920 x 1080 screen,
# window maximised by openbox).
TAB_CLOSE = (111, 141)            # the close button of the first document tab
PAGE_BAND = (10, 150, 270, 70)    # the page's blue band behind its title
PAGE_HEAD = (330, 150, 300, 70)   # the page's dark heading band
PAGE_BOX = (40, 1004, 22, 24)     # "Do not show page on startup"'s box
BLUE = (43, 87, 154)
DARK = (61, 61, 61)

def share(pixels, colour):
    n = len(pixels) // 3
    return sum(1 for i in range(0, len(pixels), 3) if tuple(pixels[i:i + 3]) == colour) / max(1, n)


def ticked(pixels):
    """Whether a GTK check box in the pixels shows ticked: its box is then
    filled with the theme's blue (a white tick on it), where an unticked box
    is white inside a grey edge."""
    blue = sum(1 for i in range(0, len(pixels), 3) if pixels[i + 2] - pixels[i] > 80 and pixels[i + 2] > 150)
    return blue >= len(pixels) // 3 // 4


class Program(user_end_to_end.Program):
    """The user suite's program, started with the user's settings file from
    an earlier session: the box ticked."""

    def __init__(self, package, work):
        super().__init__(package, work, "start", "[GENERAL]\nDONOTSHOWSTARTPAGE=1\n")

    def title(self):
        return run(["xdotool", "getwindowname", str(self.main)]).stdout.strip()

    def page_shows(self):
        return share(grab(self.rect(PAGE_BAND)), BLUE) > 0.4 and share(grab(self.rect(PAGE_HEAD)), DARK) > 0.4

    def settings_text(self):
        with open(self.settings, encoding="utf-8", errors="replace") as f:
            return f.read()


def step_start_without_page(p):
    """Every picture from the window's first until the board has loaded
    shows no start page, and the caption never names it."""
    def main_window():
        for wid, title in viewable_windows(p.proc.pid).items():
            if title == "Norvane Editor" or title.startswith("Start Page"):
                return wid
        return None
    p.main = wait_for("the main window", main_window, 60)
    seen = []
    end = time.monotonic() + 60
    while "Process End Loading" not in p.log_text():
        if time.monotonic() > end:
            raise StepFailed("the board did not load within 60 s")
        rect, _ = window_info(p.main)
        p.origin = rect[:2]
        title = p.title()
        if title.startswith("Start Page") or p.page_shows():
            seen.append(title)
            p.shot("start-page-at-start")
        time.sleep(0.05)
    rect, _ = window_info(p.main)
    p.origin = rect[:2]
    if rect[2] < 1900 or rect[3] < 1000:
        raise StepFailed("the main window is %dx%d, not the screen's size" % rect[2:])
    # The board's view settles where the page would be.
    time.sleep(0.5)
    p.shot("started")
    if p.page_shows():
        seen.append(p.title())
    if seen:
        raise StepFailed("the start page showed at start with the box ticked (caption %r)" % seen[0])


def step_last_close_brings_the_page_back(p):
    """A real click on the document tab's close button: the page comes back
    with its caption and its box as the settings in force have it."""
    p.click(TAB_CLOSE)
    try:
        wait_for("the start page's caption", lambda: p.title().startswith("Start Page - "))
        wait_for("the start page's picture", p.page_shows)
    finally:
        p.shot("last-document-closed")
    if ticked(grab(p.rect(PAGE_BOX))):
        raise StepFailed("the page came back with its box shown ticked, but the opened document's "
                         "settings, in force, have it unticked")
    # Real clicks on the box tick it and untick it: the screen and the file
    # follow each.
    box = (PAGE_BOX[0] + PAGE_BOX[2] // 2, PAGE_BOX[1] + PAGE_BOX[3] // 2)
    for state in (1, 0):
        p.click(box)
        try:
            wait_for("the box to show %s" % ("ticked" if state else "unticked"),
                     lambda: ticked(grab(p.rect(PAGE_BOX))) == bool(state), 5)
            wait_for("the settings file to say %d" % state,
                     lambda: re.search(r"DONOTSHOWSTARTPAGE\s*=\s*%d" % state, p.settings_text()) is not None, 5)
        finally:
            p.shot("box-ticked" if state else "box-unticked")


def main():
    sys.stdout.reconfigure(line_buffering=True)
    norvane, source, work = sys.argv[1:4]
    if not os.environ.get("DISPLAY"):
        print("needs an X server of its own (run through scripts/own-display.sh)")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    board = os.path.join(work, "board.qea")  # a copy: the build writes its log beside the design
    shutil.copy(os.path.join(source, "tests/formats/qea/data/board.qea"), board)
    package = os.path.join(work, "board.exe")
    env = dict(os.environ, NO_AT_BRIDGE="1", TMPDIR=work, HOME=os.path.join(work, "home-build"))
    os.makedirs(env["HOME"])
    env.pop("DISPLAY", None)  # the build needs no display
    done = run([norvane, "-sharepkg", "-src", board, "-dst", package], env=env, timeout=300)
    if done.returncode != 0 or not os.path.isfile(package):
        print("-sharepkg: exit %d, no package" % done.returncode)
        return 1
    # The build's stderr under the same rule as the started package's.
    built_faults = [line for line in done.stderr.splitlines() if user_end_to_end.BAD_STDERR.search(line)]
    for line in built_faults:
        print("FAILED -sharepkg stderr:", line)
    if built_faults:
        return 1
    try:
        wm = start_window_manager(work)
    except StepFailed as e:
        print(e)
        return 1
    failures = []
    p = Program(package, work)
    try:
        for label, fn in (("start without the page", step_start_without_page),
                          ("last close brings it back", step_last_close_brings_the_page_back)):
            try:
                fn(p)
                print("%-28s ok" % label)
            except StepFailed as e:
                failures.append("%s: %s" % (label, e))
                print("%-28s FAILED: %s" % (label, e))
                break
    finally:
        end_process(p.proc)
        for line in p.stderr_findings():
            failures.append("stderr: " + line)
        if wm is not None:
            wm.terminate()
            wm.wait()
    print("pictures of the steps: %s" % p.steps)
    for f in failures:
        print("FAILED", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
