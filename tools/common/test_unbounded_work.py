#!/usr/bin/env python3
"""boardinfo and boardpng on small files that ask for work without end, and
on empty files of every format.

    test_unbounded_work.py BOARDINFO BOARDPNG

- A 6 KB GDSII stream of 63 structures each placing the next twice (2^63 - 1
  placements flattened) and 612 bytes of five nested 1000 x 1000 arrays:
  boardinfo prints the flattened counts (saturated at the largest 64-bit
  count, never wrapped), boardpng draws the box; both end and warn.
- A 185-byte Gerber file, %SRX1000Y1000% around ten flashes: the copies stop
  at the bound with a warning naming the file and line.
- An empty file of each format: both tools exit 2 and say why.

The files are made here (tools/gds/make_hostile.py). A tool that does not end
within its generous limit fails the test rather than hanging it.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gds"))
import make_hostile  # noqa: E402

LIMIT = 300  # seconds; a hang, not a speed, is what fails


def run(args):
    try:
        done = subprocess.run(args, capture_output=True, text=True, timeout=LIMIT)
    except subprocess.TimeoutExpired:
        return None, "", "did not end"
    return done.returncode, done.stdout, done.stderr


def main():
    boardinfo, boardpng = sys.argv[1], sys.argv[2]
    faults = []
    max64 = str(2**63 - 1)
    with tempfile.TemporaryDirectory() as work:
        def write(name, data):
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(data)
            return path

        cases = [
            # file, what boardinfo prints, the warning on stderr
            (write("fanout.gds", make_hostile.fanout()), "flat 1_0 shapes %d texts 0" % 2**62,
             "placed at least %s times when flattened, more than 16777216" % max64),
            (write("arrays.gds", make_hostile.arrays()), "flat 1_0 shapes %s texts 0" % max64,
             "placed at least %s times when flattened" % max64),
            (write("repeat.gbr", make_hostile.repeat()), "gerber layer 1: flashes 1000010 ",
             "repeat.gbr, line 5: 100000 of 999999 step and repeat copies were made; the copies in one file make "
             "at most 1000000 objects"),
        ]
        for path, printed, warning in cases:
            name = os.path.basename(path)
            code, out, err = run([boardinfo, path])
            if code != 0 or printed not in out or warning not in err:
                faults.append("boardinfo %s: exit %s, output %r, errors %r" % (name, code, out[-400:], err[-400:]))
            png = os.path.join(work, name + ".png")
            code, out, err = run([boardpng, "--size", "480x300", "-o", png, path])
            if code != 0 or warning not in err or not os.path.exists(png):
                faults.append("boardpng %s: exit %s, errors %r" % (name, code, err[-400:]))

        for ext in ("gds", "asc", "qea", "extracta", "ftf", "gbr", "tgz"):
            path = write("empty." + ext, b"")
            for tool, args in ((boardinfo, [path]), (boardpng, ["-o", path + ".png", path])):
                code, out, err = run([tool] + args)
                if code != 2 or "cannot read " + path not in err:
                    faults.append("%s on an empty .%s: exit %s, errors %r" % (os.path.basename(tool), ext, code,
                                                                            err[-300:]))
    for fault in faults:
        print(fault)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
