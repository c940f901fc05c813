#!/usr/bin/env python3
"""Runs one part of a GoogleTest program: every count-th test from index on.

The sanitizer build registers a program's tests in a few such parts instead
of one process per test, since a sanitized process costs about a second to
start and end. The names go to the program as an explicit filter (not
GoogleTest's sharding variables), so a test that starts the program again
as a child with a filter of its own still runs there.

usage: run_test_part.py PROGRAM INDEX COUNT
"""
import subprocess
import sys


def list_tests(program):
    out = subprocess.run([program, "--gtest_list_tests"], check=True, capture_output=True, text=True).stdout
    names, suite = [], ""
    for line in out.splitlines():
        if not line.strip():
            continue
        text = line.split("#", 1)[0].rstrip()
        if not line.startswith(" "):
            suite = text.strip()
        else:
            names.append(suite + text.strip())
    return names


def main():
    program, index, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    names = list_tests(program)[index::count]
    if not names:
        print(f"no test in part {index} of {count}")
        return 0
    return subprocess.run([program, "--gtest_filter=" + ":".join(names)]).returncode


if __name__ == "__main__":
    sys.exit(main())
