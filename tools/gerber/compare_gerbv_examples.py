#!/usr/bin/env python3
"""Runs compare_gerbv_png.py over every file of gerbv_examples.txt and prints
a table of the figures (file, pixels drawn by each, share differing, result).

    compare_gerbv_examples.py BOARDPNG [--examples DIR] [--jobs N] [--keep DIR]

Exit 0 when every file agrees within its tolerance, 1 otherwise, 77 without
gerbv or without the examples folder. Every program runs with an argument
vector, never through a shell.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))


def read_list():
    """(file, options, state) per line; state "differs", "unread" or None."""
    rows = []
    with open(os.path.join(HERE, "gerbv_examples.txt")) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            words = line.split()
            options, state, numbers = [], None, ["--tolerance", "--margin"]
            for word in words[1:]:
                if word in ("differs", "unread"):
                    state = word
                elif word.startswith("dpi="):
                    options += ["--dpi", word[4:]]
                elif numbers:
                    options += [numbers.pop(0), word]
            rows.append((words[0], options, state))
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("boardpng")
    ap.add_argument("--examples", default="/usr/share/doc/gerbv/examples")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--keep")
    args = ap.parse_args()
    if shutil.which("gerbv") is None or not os.path.isdir(args.examples):
        print("skipped: gerbv or its examples are not installed")
        return 77

    def run(row):
        name, options, state = row
        if state == "unread":
            return name, options, None, "", state
        command = [sys.executable, os.path.join(HERE, "compare_gerbv_png.py"), args.boardpng,
                   os.path.join(args.examples, name)] + options
        if args.keep:
            keep = os.path.join(args.keep, name.replace("/", "_"))
            os.makedirs(keep, exist_ok=True)
            command += ["--keep", keep]
        done = subprocess.run(command, capture_output=True, text=True)
        return name, options, done.returncode, (done.stdout + done.stderr).strip(), state

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(run, read_list()))
    failed = 0
    print("| file | ours | gerbv | differing | options | result |")
    print("|---|---|---|---|---|---|")
    for name, options, code, text, state in results:
        if state == "unread":
            print("| %s | - | - | - | - | unread (named) |" % name)
            continue
        m = re.search(r"drawn ours (\d+) gerbv (\d+), differing \d+ \(([\d.]+)%", text)
        ours, theirs, share = m.groups() if m else ("-", "-", "-")
        result = "ok" if code == 0 else "skipped" if code == 77 else "DIFFERS"
        if code not in (0, 77) and state == "differs":
            result = "differs (named)"
        elif code not in (0, 77):
            failed += 1
            if not m:
                result += ": " + text.splitlines()[-1][:100] if text else ""
        print("| %s | %s | %s | %s%% | %s | %s |" % (name, ours, theirs, share, " ".join(options), result))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
