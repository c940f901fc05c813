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
    rows = []
    with open(os.path.join(HERE, "gerbv_examples.txt")) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            words = line.split()
            differs = len(words) > 1 and words[1] == "differs"
            if differs:
                words = words[:1]
            rows.append((words[0], words[1] if len(words) > 1 else "5", words[2] if len(words) > 2 else None,
                         differs))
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
        name, tolerance, margin, differs = row
        command = [sys.executable, os.path.join(HERE, "compare_gerbv_png.py"), args.boardpng,
                   os.path.join(args.examples, name), "--tolerance", tolerance]
        if margin is not None:
            command += ["--margin", margin]
        if args.keep:
            keep = os.path.join(args.keep, name.replace("/", "_"))
            os.makedirs(keep, exist_ok=True)
            command += ["--keep", keep]
        done = subprocess.run(command, capture_output=True, text=True)
        return name, tolerance, done.returncode, (done.stdout + done.stderr).strip(), differs

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(run, read_list()))
    failed = 0
    print("| file | ours | gerbv | differing | tolerance | result |")
    print("|---|---|---|---|---|---|")
    for name, tolerance, code, text, differs in results:
        m = re.search(r"drawn ours (\d+) gerbv (\d+), differing \d+ \(([\d.]+)%", text)
        ours, theirs, share = m.groups() if m else ("-", "-", "-")
        result = "ok" if code == 0 else "skipped" if code == 77 else "DIFFERS"
        if code not in (0, 77) and differs:
            result = "differs (named)"
        elif code not in (0, 77):
            failed += 1
            if not m:
                result += ": " + text.splitlines()[-1][:100] if text else ""
        print("| %s | %s | %s | %s%% | %s%% | %s |" % (name, ours, theirs, share, tolerance, result))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
