#!/usr/bin/env python3
"""A share package started as a user starts it, up to its board on the screen,
beside the peers that show the same board: our boardpng and pcb-rnd's PNG
export (Debian), each as a separate process, interleaved round by round in
the same run.

The package runs on an X server of the caller's (DISPLAY) with a window
manager. Its work folder is marked as a developer's, so that its log holds
the debug line with the moment the board was first painted and the
processor time taken up to it. Each round starts the package twice: first in
a fresh temporary folder (nothing of an earlier run there) and then again in
the same folder (the work folders of the first run are there).

Arguments: the norvane program (or several, comma-separated, to compare
builds in the same run), the boardpng program, the board file, the number of
rounds, a scratch folder. Prints one line per run and the medians.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

SHOWN = re.compile(r"Board shown at (\d+) ms, cpu (\d+) ms")


def run(argv, env=None, stdin=None):
    """Wall seconds, processor seconds (user + system) of the child alone."""
    start = time.time()
    child = subprocess.Popen(argv, env=env, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.time() - start
    return start, wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def package_start(package, temp, display):
    """Seconds to the board on the screen (wall, cpu) and of the whole run."""
    os.makedirs(os.path.join(temp, "norvane", "debug"), exist_ok=True)
    os.chmod(os.path.join(temp, "norvane"), 0o700)
    shot = os.path.join(temp, "shot.png")
    if os.path.exists(shot):
        os.remove(shot)
    env = dict(os.environ, DISPLAY=display, TMPDIR=temp, NO_AT_BRIDGE="1", NORVANE_SCREENSHOT=shot)
    start, wall, cpu, code = run([package], env=env)
    shown = None
    try:
        with open(os.path.join(temp, "norvane", "norvane.log"), errors="replace") as log:
            for line in log:
                m = SHOWN.search(line)
                if m:
                    shown = (int(m.group(1)) / 1000.0 - start, int(m.group(2)) / 1000.0)
                    break
    except OSError:
        pass
    return shown, wall, cpu, code, os.path.isfile(shot)


def main():
    programs, boardpng, board, rounds, work = sys.argv[1].split(","), sys.argv[2], sys.argv[3], int(sys.argv[4]), \
        sys.argv[5]
    display = os.environ.get("DISPLAY", "")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    source = os.path.join(work, os.path.basename(board))
    shutil.copy(board, source)
    env = dict(os.environ, TMPDIR=work, NO_AT_BRIDGE="1")
    env.pop("DISPLAY", None)
    packages = []
    for i, norvane in enumerate(programs):
        package = os.path.join(work, "board%d.exe" % i)
        subprocess.run([norvane, "-sharepkg", "-src", source, "-dst", package], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        packages.append(package)
    rows = {}
    for r in range(rounds):
        for i, package in enumerate(packages):
            temp = os.path.join(work, "temp%d-%d" % (r, i))
            os.makedirs(temp)
            for kind in ("first", "repeat"):
                shown, wall, cpu, code, shot = package_start(package, temp, display)
                print("round %d program %d %s start: shown %s, whole run %.3f s wall %.3f s cpu, exit %d, picture %s" %
                      (r, i, kind, "wall %.3f s cpu %.3f s" % shown if shown else "NOT LOGGED", wall, cpu, code,
                       shot))
                if shown:
                    rows.setdefault("program %d %s start, shown" % (i, kind), []).append(shown)
                rows.setdefault("program %d %s start, whole run" % (i, kind), []).append((wall, cpu))
        png = os.path.join(work, "ours.png")
        _, wall, cpu, code = run([boardpng, "-o", png, source])
        print("round %d boardpng: %.3f s wall %.3f s cpu, exit %d" % (r, wall, cpu, code))
        rows.setdefault("boardpng", []).append((wall, cpu))
        png = os.path.join(work, "pcbrnd.png")
        _, wall, cpu, code = run(["pcb-rnd", "-x", "png", "--outfile", png, source])
        print("round %d pcb-rnd: %.3f s wall %.3f s cpu, exit %d" % (r, wall, cpu, code))
        rows.setdefault("pcb-rnd", []).append((wall, cpu))
    print("medians of %d rounds (wall, cpu):" % rounds)
    for name, values in rows.items():
        print("  %-34s %.3f s  %.3f s" % (name, statistics.median(v[0] for v in values),
                                         statistics.median(v[1] for v in values)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
