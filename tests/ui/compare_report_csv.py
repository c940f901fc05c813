#!/usr/bin/env python3
"""Reads the Compare page's saved-report golden file as a spreadsheet import
would (Python's csv module, tab delimiter): the five column titles first,
then one whole row per difference."""
import csv
import sys

expected = [
    ["#", "Layer Name", "PositionX", "PositionY", "Difference Area"],
    ["1", "TOP", "0", "1", "0.25"],
    ["1", "TOP", "1", "1", "0.5"],
    ["2", "INNER", "0", "2", "0.25"],
]
with open(sys.argv[1], newline="", encoding="cp1252") as f:
    got = list(csv.reader(f, delimiter="\t"))
if got != expected:
    sys.exit("read back %r, expected %r" % (got, expected))
print("ok: the differences read back whole")
