#!/usr/bin/env python3
"""Reads the browser's saved-list golden file the way a spreadsheet import
would (Python's csv module, tab delimiter, Windows-1252) and checks that
every cell comes back whole: a name holding a tab stays one cell, a cell
that would run as a formula keeps its leading apostrophe, names such as
+3V3 and numbers are unchanged, and the file has no final line break."""
import csv
import sys

path = sys.argv[1]
with open(path, "rb") as f:
    raw = f.read()
if raw.endswith(b"\r\n") or raw.endswith(b"\n"):
    sys.exit("the list ends with a line break")
if raw.count(b"\r\n") != 4 or raw.replace(b"\r\n", b"").count(b"\n") != 0:
    sys.exit("lines are not separated by CR LF")
with open(path, newline="", encoding="cp1252") as f:
    rows = list(csv.reader(f, delimiter="\t"))
expected = [
    ["Ref.Des", "Value", "Pins", "Layer"],
    ["R\t1", "'=HYPERLINK(\"http://x\")", "2", "1"],
    ["+3V3", "-12V", "-5", "4"],
    ["C\"2", "'@SUM(A1)", "3", "0"],
    ["U1", "'+1|2", "8", "-3"],
]
if rows != expected:
    sys.exit("read back %r, expected %r" % (rows, expected))
print("ok: %d rows read back whole" % len(rows))
