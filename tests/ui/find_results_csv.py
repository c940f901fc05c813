#!/usr/bin/env python3
"""Reads the find page's saved-results golden file the way a spreadsheet
import would (Python's csv module, tab delimiter) and checks its rows: the
status row, each group row and its result rows, two cells per row (the
sheet number is empty on a board), lines separated by CR LF and no final
line break."""
import csv
import sys

path = sys.argv[1]
with open(path, "rb") as f:
    raw = f.read()
if raw.endswith(b"\r\n") or raw.endswith(b"\n"):
    sys.exit("the results end with a line break")
if raw.replace(b"\r\n", b"").count(b"\n") != 0:
    sys.exit("lines are not separated by CR LF")
with open(path, newline="", encoding="cp1252") as f:
    rows = list(csv.reader(f, delimiter="\t"))
expected = [
    ["6 instance(s) in current design.", ""],
    ["Component(s) 2 Found.", ""],
    ["J1", ""],
    ["J2", ""],
    ["Inst Pin(s) 4 Found.", ""],
    ["J1-1", ""],
    ["J1-2", ""],
    ["J1-3", ""],
    ["J2-1", ""],
]
if rows != expected:
    sys.exit("read back %r, expected %r" % (rows, expected))
print("ok: %d rows read back whole" % len(rows))
