#!/usr/bin/env python3
"""boardinfo shows what a reader clamped or left out.

    test_warnings.py BOARDINFO V2007_MILS.ASC

The small PADS board of the reader's tests with one value no design can
hold put in: a via at (1e308, -1e308) on a route, a level 2147483647 in
the layer table. The reader keeps the board and says what it did;
boardinfo prints that warning, one line, on its error stream (the summary
on its output is the same as without it), and --errors-only leaves the
warning out. The board as it is reads without a word.
"""
import os
import re
import subprocess
import sys
import tempfile


def run(boardinfo, *args):
    done = subprocess.run([boardinfo] + list(args), capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def main():
    boardinfo, source = sys.argv[1], sys.argv[2]
    with open(source) as f:
        board = f.read()
    cases = [
        # name, (old, new) in the file, the warning (regex, after the log's stamp)
        ("sound", None, None),
        ("via at 1e308", ("100 100 1 10 0\n300 100", "100 100 1 10 0\n1e308 -1e308 1 10 0 STANDARDVIA\n300 100"),
         r"\[W\] : 2 coordinate\(s\) or size\(s\) lay beyond the range of a design \(1 km from the origin\) and "
         r"were moved to its edge\.$"),
        ("layer 2147483647", ("LAYER DATA\n*END*", "LAYER DATA\n{\nLAYER 2147483647\n{\nLAYER_NAME BAD\n}\n}\n*END*"),
         r"\[W\] : The \*MISC\* layer table names level 2147483647, outside the layer numbers 0 to 4093: the level "
         r"is skipped\.$"),
    ]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, change, warning in cases:
            text = board
            if change is not None:
                if change[0] not in text:
                    raise SystemExit("%s: %r is not in the board" % (name, change[0]))
                text = text.replace(change[0], change[1], 1)
            path = os.path.join(work, name.replace(" ", "_") + ".asc")
            with open(path, "w") as f:
                f.write(text)
            code, out, err = run(boardinfo, path)
            quiet_code, quiet_out, quiet_err = run(boardinfo, "--errors-only", path)
            faults = []
            if code != 0 or quiet_code != 0:
                faults.append("exit %d, %d with --errors-only" % (code, quiet_code))
            if "components: 2" not in out:
                faults.append("no summary")
            if out != quiet_out:
                faults.append("the summary differs with --errors-only")
            if quiet_err:
                faults.append("--errors-only printed %r" % quiet_err)
            lines = err.splitlines()
            if warning is None:
                if lines:
                    faults.append("warnings for a sound board: %r" % lines)
            elif len(lines) != 1 or not re.search(warning, lines[0]):
                faults.append("no warning line %r" % warning)
            print("%-17s %s" % (name, "ok" if not faults else "; ".join(faults)))
            if faults:
                failures.append(name)
                print("  stderr: " + err.replace("\n", "\n          "))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
