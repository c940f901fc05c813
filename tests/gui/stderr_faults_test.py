#!/usr/bin/env python3
"""The window tests' stderr rule (stderr_faults.txt) against its table of
lines (stderr_faults_cases.txt), read by the two engines that apply it
here: Python's re, as the python suites do, and CMake's regex, as ctest's
FAIL_REGULAR_EXPRESSION does for the gtest programs (a pattern valid in
one may read otherwise in the other).

Arguments: the cmake program, a scratch folder.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gui_session  # noqa: E402


def cases():
    """(fault expected, line) for each line of the table."""
    table = []
    with open(os.path.join(HERE, "stderr_faults_cases.txt"), encoding="utf-8") as f:
        for row in f:
            if row.startswith("#") or not row.strip():
                continue
            kind, _, line = row.rstrip("\n").partition("|")
            if kind not in ("fault", "clean"):
                raise RuntimeError("a row neither fault nor clean: %r" % row)
            table.append((kind == "fault", line))
    return table


def cmake_matches(cmake, work, lines):
    """Which of the lines CMake's regex engine finds the rule in."""
    os.makedirs(work, exist_ok=True)
    listing = os.path.join(work, "lines.txt")
    with open(listing, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    script = os.path.join(work, "match.cmake")
    with open(script, "w", encoding="utf-8") as f:
        # Line by line with an index: file(STRINGS) would drop empty lines
        # and fold lines holding a semicolon or brackets into the list.
        f.write('file(STRINGS "%s" rule REGEX "^[^#]")\n' % os.path.join(HERE, "stderr_faults.txt"))
        f.write('file(READ "%s" text)\n' % listing)
        f.write('string(REPLACE ";" "<semicolon>" text "${text}")\n'
                'string(REPLACE "[" "<open>" text "${text}")\n'
                'string(REPLACE "]" "<close>" text "${text}")\n'
                'string(REPLACE "\\n" ";" lines "${text}")\n'
                'set(i 0)\n'
                'foreach(line IN LISTS lines)\n'
                '  string(REPLACE "<open>" "[" line "${line}")\n'
                '  string(REPLACE "<close>" "]" line "${line}")\n'
                '  string(REPLACE "<semicolon>" ";" line "${line}")\n'
                '  if(line MATCHES "${rule}")\n'
                '    message("${i}")\n'
                '  endif()\n'
                '  math(EXPR i "${i} + 1")\n'
                'endforeach()\n')
    done = subprocess.run([cmake, "-P", script], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise RuntimeError("cmake -P: %s" % done.stderr.strip())
    return {int(n) for n in done.stderr.split()}


def main():
    cmake, work = sys.argv[1:3]
    table = cases()
    faults = []
    by_cmake = cmake_matches(cmake, work, [line for _, line in table])
    for i, (expected, line) in enumerate(table):
        for engine, found in (("python", gui_session.BAD_STDERR.search(line) is not None), ("cmake", i in by_cmake)):
            if found != expected:
                faults.append("%s %s %r" % (engine, "misses the fault" if expected else "calls a clean line a fault",
                                            line))
    for f in faults:
        print("FAILED", f)
    print("%d lines, %d misread" % (len(table), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
