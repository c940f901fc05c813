#!/usr/bin/env python3
"""Reads the part list's saved-report golden files as a spreadsheet import
would (Python's csv module, tab delimiter): the column titles first, one
row per report row with every cell whole, and no hidden reference column."""
import csv
import sys

expected = {
    "part_list_separate.txt": [
        ["Item Number", "Part", "Geometry", "Pin Count", "Ref.Des", "Placement Side", "Rotation", "PositionX",
         "PositionY"],
        ["1", "RES", "R0603", "2", "R2", "1", "0", "10", "20"],
        ["2", "RES", "R0603", "2", "R1", "6", "180", "30.5", "20"],
        ["3", "CAP", "C0402", "2", "C1", "0", "90", "0", "0"],
    ],
    "part_list_grouped.txt": [
        ["Item Number", "Part", "Geometry", "Pin Count", "Q'ty", "Ref.Des"],
        ["1", "RES", "R0603", "2", "2", "R2,R1"],
        ["2", "CAP", "C0402", "2", "1", "C1"],
    ],
}
folder = sys.argv[1]
for name, rows in expected.items():
    with open(folder + "/" + name, newline="", encoding="cp1252") as f:
        got = list(csv.reader(f, delimiter="\t"))
    if got != rows:
        sys.exit("%s: read back %r, expected %r" % (name, got, rows))
print("ok: both reports read back whole")
